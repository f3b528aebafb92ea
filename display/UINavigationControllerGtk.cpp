/*
 * Shows a navigation controller as a header bar over a GtkStack holding one child per screen on
 * the model's stack. sync reconciles them: screens matching the model's leading controllers stay,
 * the rest wait in leaving_ until the slide ends, and new ones are made and appended. A back
 * action pops the model and asks the window to follow, and focus is remembered on a covered screen
 * and restored on an uncovered one.
 */
#include "display/UINavigationControllerGtk.h"

#include "display/UIWindowGtk.h"
#include "platform/uikit/UINavigationController.h"

#include <adwaita.h>

#include <algorithm>

UINavigationControllerGtk::UINavigationControllerGtk(std::shared_ptr<UINavigationController> navigation, UIWindowGtk& window)
    : ScreenGtk(navigation, window)
    , navigation_(std::move(navigation))
{
    auto* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    setWidget(page);
    headerBar_ = adw_header_bar_new();
    title_ = adw_window_title_new("", nullptr);
    adw_header_bar_set_title_widget(ADW_HEADER_BAR(headerBar_), title_);
    backButton_ = gtk_button_new_from_icon_name("go-previous-symbolic");
    gtk_widget_set_tooltip_text(backButton_, "Back");
    adw_header_bar_pack_start(ADW_HEADER_BAR(headerBar_), backButton_);
    gtk_box_append(GTK_BOX(page), headerBar_);
    stack_ = gtk_stack_new();
    gtk_stack_set_transition_duration(GTK_STACK(stack_), 250);
    gtk_widget_set_vexpand(stack_, TRUE);
    gtk_box_append(GTK_BOX(page), stack_);
    addBackAction();
    // Screens that slid out are removed once the slide finishes; syncStack removes them directly
    // when no slide runs.
    transitionEnded_.emplace(stack_, "notify::transition-running", [this] {
        if (!gtk_stack_get_transition_running(GTK_STACK(stack_))) {
            dropLeavingScreens();
        }
    });
    sync();
}

// Back is an action of the page, shared by its button, Alt+Left, the Back key and the mouse's
// back button, and enabled only while there is a screen to go back to.
void UINavigationControllerGtk::addBackAction()
{
    // The widget takes its own reference to the group, so the creator's reference is released once
    // it is inserted.
    auto* actions = g_simple_action_group_new();
    backAction_ = GObjectRef<GSimpleAction>::adopt(g_simple_action_new("back", nullptr));
    g_action_map_add_action(G_ACTION_MAP(actions), G_ACTION(backAction_.get()));
    gtk_widget_insert_action_group(widget(), "navigation", G_ACTION_GROUP(actions));
    g_object_unref(actions);
    // Pops the model's stack first, then asks the window to follow that change.
    back_.emplace(backAction_.get(), "activate", [this] {
        navigation_->popViewControllerAnimated(true);
        this->window().modelChanged();
    });
    gtk_actionable_set_action_name(GTK_ACTIONABLE(backButton_), "navigation.back");

    // Both in the capture phase, so that a web view takes neither for its own history.
    auto* keys = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(keys),
        gtk_shortcut_new(gtk_alternative_trigger_new(gtk_keyval_trigger_new(GDK_KEY_Left, GDK_ALT_MASK), gtk_keyval_trigger_new(GDK_KEY_Back, GdkModifierType {})),
            gtk_named_action_new("navigation.back")));
    gtk_widget_add_controller(widget(), keys);

    auto* mouseBack = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(mouseBack), 8);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(mouseBack), GTK_PHASE_CAPTURE);
    gtk_widget_add_controller(widget(), GTK_EVENT_CONTROLLER(mouseBack));
    mouseBackPressed_.emplace(mouseBack, "pressed", [this, mouseBack] {
        gtk_gesture_set_state(GTK_GESTURE(mouseBack), GTK_EVENT_SEQUENCE_CLAIMED);
        gtk_widget_activate_action(widget(), "navigation.back", nullptr);
    });
}

void UINavigationControllerGtk::addCloseControl(std::function<void()> close)
{
    close_ = std::move(close);
    // The handler lives in close_, so the button reaches it for as long as this screen lives.
    auto* button = gtk_button_new_with_label("Close");
    adw_header_bar_pack_end(ADW_HEADER_BAR(headerBar_), button);
    closeClicked_.emplace(button, "clicked", [this] { close_(); });
}

void UINavigationControllerGtk::syncStack()
{
    const auto& stack = navigation_->viewControllers();
    std::size_t kept = 0;
    // kept counts the leading screens whose controllers match the model's stack in order: screens
    // A,B,C against stack A,B,D give 2.
    while (kept < screens_.size() && kept < stack.size() && screens_[kept]->controller() == stack[kept]) {
        ++kept;
    }
    if (kept == screens_.size() && kept == stack.size()) {
        return;
    }
    // pushed holds whenever the model has screens beyond the kept prefix, even if some were also
    // removed: replacing C by D slides left.
    const bool pushed = stack.size() > kept;
    const bool first = screens_.empty();
    // The screen about to be covered keeps its focused control for its return.
    if (pushed && kept > 0) {
        screens_[kept - 1]->rememberFocus();
    }
    // A new slide starts from what is shown now: screens still sliding out are out of sight.
    dropLeavingScreens();
    // Removed screens leave screens_ from the back but stay in the GtkStack, so the slide can show
    // them going.
    while (screens_.size() > kept) {
        leaving_.push_back(std::move(screens_.back()));
        screens_.pop_back();
    }
    for (auto index = kept; index < stack.size(); ++index) {
        auto screen = ScreenGtk::create(stack[index], window());
        gtk_stack_add_child(GTK_STACK(stack_), screen->widget());
        screens_.push_back(std::move(screen));
    }
    if (!screens_.empty()) {
        // The first fill shows its screen without a slide; a push slides left and a pop slides
        // right.
        const auto transition = first ? GTK_STACK_TRANSITION_TYPE_NONE
            : pushed                  ? GTK_STACK_TRANSITION_TYPE_SLIDE_LEFT
                                      : GTK_STACK_TRANSITION_TYPE_SLIDE_RIGHT;
        gtk_stack_set_transition_type(GTK_STACK(stack_), transition);
        gtk_stack_set_visible_child(GTK_STACK(stack_), screens_.back()->widget());
    }
    // While a slide runs, the screen it covers or takes away takes no keyboard focus.
    for (const auto& screen : screens_) {
        // Only the top screen may take focus: with A,B shown, A cannot be focused while B slides
        // over it.
        gtk_widget_set_can_focus(screen->widget(), screen == screens_.back());
    }
    for (const auto& screen : leaving_) {
        gtk_widget_set_can_focus(screen->widget(), FALSE);
    }
    // Only once the screen shown may take the focus again.
    if (!pushed && !screens_.empty() && focusIsHereOrNowhere()) {
        screens_.back()->restoreFocus();
    }
    // With no slide running, the leaving screens go at once rather than waiting for a slide's end.
    if (!gtk_stack_get_transition_running(GTK_STACK(stack_))) {
        dropLeavingScreens();
    }
}

bool UINavigationControllerGtk::focusIsHereOrNowhere() const
{
    auto* root = gtk_widget_get_root(widget());
    auto* focus = root ? gtk_root_get_focus(root) : nullptr;
    return !focus || gtk_widget_is_ancestor(focus, widget());
}

void UINavigationControllerGtk::dropLeavingScreens()
{
    for (const auto& screen : leaving_) {
        // The ScreenGtk's own reference still holds each widget after removal, until clear
        // destroys the screen.
        gtk_stack_remove(GTK_STACK(stack_), screen->widget());
    }
    leaving_.clear();
}

void UINavigationControllerGtk::sync()
{
    syncStack();
    for (const auto& screen : screens_) {
        screen->sync();
    }
    const auto top = navigation_->topViewController();
    // A top screen without a title, or an empty stack, shows an empty title.
    const auto title = top && top->title() ? *top->title() : std::string();
    if (title != adw_window_title_get_title(ADW_WINDOW_TITLE(title_))) {
        adw_window_title_set_title(ADW_WINDOW_TITLE(title_), title.c_str());
    }
    // Back needs two or more screens; disabling the action also disables its keys and mouse
    // button.
    const bool canGoBack = navigation_->viewControllers().size() > 1;
    gtk_widget_set_visible(backButton_, canGoBack);
    g_simple_action_set_enabled(backAction_.get(), canGoBack);
}

void UINavigationControllerGtk::forEachScreen(const std::function<void(UIViewController&)>& visit) const
{
    // The navigation controller is visited before its screens, keeping outermost first.
    visit(*navigation_);
    for (const auto& screen : screens_) {
        screen->forEachScreen(visit);
    }
}
