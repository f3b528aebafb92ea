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
    back_.emplace(backButton_, "clicked", [this] {
        navigation_->popViewControllerAnimated(true);
        this->window().modelChanged();
    });
    transitionEnded_.emplace(stack_, "notify::transition-running", [this] {
        if (!gtk_stack_get_transition_running(GTK_STACK(stack_))) {
            dropLeavingScreens();
        }
    });
    sync();
}

void UINavigationControllerGtk::addCloseControl(std::function<void()> close)
{
    close_ = std::move(close);
    adw_header_bar_set_show_start_title_buttons(ADW_HEADER_BAR(headerBar_), FALSE);
    adw_header_bar_set_show_end_title_buttons(ADW_HEADER_BAR(headerBar_), FALSE);
    auto* button = gtk_button_new_with_label("Close");
    adw_header_bar_pack_end(ADW_HEADER_BAR(headerBar_), button);
    closeClicked_.emplace(button, "clicked", [this] { close_(); });
}

void UINavigationControllerGtk::syncStack()
{
    const auto& stack = navigation_->viewControllers();
    std::size_t kept = 0;
    while (kept < screens_.size() && kept < stack.size() && screens_[kept]->controller() == stack[kept]) {
        ++kept;
    }
    if (kept == screens_.size() && kept == stack.size()) {
        return;
    }
    const bool pushed = stack.size() > kept;
    const bool first = screens_.empty();
    // A new slide starts from what is shown now: screens still sliding out are out of sight.
    dropLeavingScreens();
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
        const auto transition = first ? GTK_STACK_TRANSITION_TYPE_NONE
            : pushed                  ? GTK_STACK_TRANSITION_TYPE_SLIDE_LEFT
                                      : GTK_STACK_TRANSITION_TYPE_SLIDE_RIGHT;
        gtk_stack_set_transition_type(GTK_STACK(stack_), transition);
        gtk_stack_set_visible_child(GTK_STACK(stack_), screens_.back()->widget());
    }
    if (!gtk_stack_get_transition_running(GTK_STACK(stack_))) {
        dropLeavingScreens();
    }
}

void UINavigationControllerGtk::dropLeavingScreens()
{
    for (const auto& screen : leaving_) {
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
    const auto title = top && top->title() ? *top->title() : std::string();
    if (title != adw_window_title_get_title(ADW_WINDOW_TITLE(title_))) {
        adw_window_title_set_title(ADW_WINDOW_TITLE(title_), title.c_str());
    }
    gtk_widget_set_visible(backButton_, navigation_->viewControllers().size() > 1);
}

void UINavigationControllerGtk::forEachScreen(const std::function<void(UIViewController&)>& visit) const
{
    visit(*navigation_);
    for (const auto& screen : screens_) {
        screen->forEachScreen(visit);
    }
}
