/*
 * Shows a UIWindow model as an Adwaita application window: the root controller in a Frame as the
 * overlay's child, and each presented controller as a Sheet laid over it. Changes reach the
 * widgets through modelChanged(), which schedules a single idle sync; sync() reconciles the root
 * and then the sheets, repeating up to four passes while the root keeps changing. Sheets no longer
 * presented slide out and wait in leavingSheets_ until their animation ends. Escape dismisses the
 * top sheet.
 */
#include "display/UIWindowGtk.h"

#include "display/DisplayTiming.h"
#include "display/UINavigationControllerGtk.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int phoneWidth = 390;
constexpr int phoneHeight = 844;
constexpr guint sheetSlideMilliseconds = 300;
// Room left above a sheet, where the window beneath shows dimmed.
constexpr int sheetTopGap = 24;
}

// A screen as the window or a sheet shows it: with a header bar of its own when it brings none.
class UIWindowGtk::Frame {
public:
    // A screen with its own header bar is used as it is; any other screen is put below a new
    // header bar whose title sync() keeps.
    Frame(const std::shared_ptr<UIViewController>& controller, UIWindowGtk& window)
        : screen_(ScreenGtk::create(controller, window))
    {
        if (screen_->hasHeaderBar()) {
            widget_ = GObjectRef<GtkWidget>::retain(screen_->widget());
            return;
        }
        widget_ = GObjectRef<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
        headerBar_ = adw_header_bar_new();
        title_ = adw_window_title_new("", nullptr);
        adw_header_bar_set_title_widget(ADW_HEADER_BAR(headerBar_), title_);
        gtk_box_append(GTK_BOX(widget_.get()), headerBar_);
        gtk_widget_set_vexpand(screen_->widget(), TRUE);
        gtk_box_append(GTK_BOX(widget_.get()), screen_->widget());
    }

    GtkWidget* widget() const { return widget_.get(); }
    const ScreenGtk& screen() const { return *screen_; }

    void addCloseControl(std::function<void()> close)
    {
        // A navigation controller gets the close control in its own header bar; other screens with
        // their own header bar leave headerBar_ null and get none.
        if (auto* navigation = dynamic_cast<UINavigationControllerGtk*>(screen_.get())) {
            navigation->addCloseControl(std::move(close));
            return;
        }
        if (!headerBar_) {
            return;
        }
        auto* button = gtk_button_new_with_label("Close");
        adw_header_bar_pack_end(ADW_HEADER_BAR(headerBar_), button);
        closeClicked_.emplace(button, "clicked", std::move(close));
    }

    void sync()
    {
        screen_->sync();
        if (title_) {
            // The window's name stands in for a screen without a title; the title is set only when
            // it differs from what is shown.
            const auto title = screen_->controller()->title().value_or("Astro Vane");
            if (title != adw_window_title_get_title(ADW_WINDOW_TITLE(title_))) {
                adw_window_title_set_title(ADW_WINDOW_TITLE(title_), title.c_str());
            }
        }
    }

private:
    std::unique_ptr<ScreenGtk> screen_;
    GObjectRef<GtkWidget> widget_;
    GtkWidget* headerBar_ = nullptr;
    GtkWidget* title_ = nullptr;
    std::optional<SignalConnection> closeClicked_;
};

// A presented screen over the window: it slides up over a dimmed backdrop and down again. It
// is placed at every layout of the window, so it keeps the window's size as that changes: the
// whole width, and the height less a strip at the top, as a phone's sheet does.
class UIWindowGtk::Sheet {
public:
    Sheet(std::shared_ptr<UIViewController> presented, UIWindowGtk& window)
        : presented_(std::move(presented))
        , frame_(presented_, window)
        , overlay_(window.overlay_)
    {
        // A presentation made without animation appears at once, with a duration of 0; leaving
        // always takes the full slide.
        const guint duration = presented_->wasPresentedAnimated() ? sheetSlideMilliseconds : 0;
        backdrop_ = GObjectRef<GtkWidget>::retain(gtk_revealer_new());
        gtk_revealer_set_transition_type(GTK_REVEALER(backdrop_.get()), GTK_REVEALER_TRANSITION_TYPE_CROSSFADE);
        gtk_revealer_set_transition_duration(GTK_REVEALER(backdrop_.get()), duration);
        auto* shade = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_add_css_class(shade, "sheet-backdrop");
        gtk_revealer_set_child(GTK_REVEALER(backdrop_.get()), shade);

        card_ = GObjectRef<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
        gtk_widget_add_css_class(card_.get(), "sheet");
        gtk_widget_set_overflow(card_.get(), GTK_OVERFLOW_HIDDEN);
        gtk_widget_set_vexpand(frame_.widget(), TRUE);
        gtk_box_append(GTK_BOX(card_.get()), frame_.widget());

        gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), backdrop_.get());
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), card_.get());
        // The card is clipped to the overlay while part of it lies below the window.
        gtk_overlay_set_clip_overlay(GTK_OVERLAY(overlay_), card_.get(), TRUE);
        // The overlay asks for each child's position at every layout; place() settles only the
        // card's.
        placement_ = g_signal_connect(overlay_, "get-child-position", G_CALLBACK(place), this);
        slide_ = GObjectRef<AdwAnimation>::adopt(adw_timed_animation_new(overlay_, 0, 1, duration,
            adw_callback_animation_target_new([](double, gpointer overlay) { gtk_widget_queue_allocate(GTK_WIDGET(overlay)); }, overlay_, nullptr)));
        adw_timed_animation_set_easing(ADW_TIMED_ANIMATION(slide_.get()), ADW_EASE_OUT_CUBIC);
        gtk_revealer_set_reveal_child(GTK_REVEALER(backdrop_.get()), TRUE);
        adw_animation_play(slide_.get());
        // Closing asks the presenter to dismiss; the sheet itself goes only when the next sync no
        // longer finds it presented.
        frame_.addCloseControl([this, &window] {
            if (const auto presenter = presented_->presentingViewController()) {
                presenter->dismissViewControllerAnimatedCompletion(true, nullptr);
            }
            window.modelChanged();
        });
    }

    ~Sheet()
    {
        // The done handler is dropped before the animation is reset, so no "left" callback runs
        // for a sheet being destroyed.
        slid_.reset();
        adw_animation_reset(slide_.get());
        gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), card_.get());
        gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), backdrop_.get());
        // The handler has this sheet as its data, so it must go with the sheet.
        g_signal_handler_disconnect(overlay_, placement_);
    }

    const std::shared_ptr<UIViewController>& presented() const { return presented_; }
    const Frame& frame() const { return frame_; }
    GtkWidget* widget() const { return card_.get(); }

    // frame_ itself is not const; the cast only removes the const from the accessor's reference.
    void sync() { const_cast<Frame&>(frame_).sync(); }

    void leave(std::function<void()> left)
    {
        // The slide runs back from its current value, so a sheet dismissed while still sliding in
        // starts from there: at 0.4 it goes 0.4 to 0 over 300 ms.
        const double shown = adw_animation_get_value(slide_.get());
        adw_animation_reset(slide_.get());
        auto* slide = ADW_TIMED_ANIMATION(slide_.get());
        adw_timed_animation_set_value_from(slide, shown);
        adw_timed_animation_set_value_to(slide, 0);
        adw_timed_animation_set_duration(slide, sheetSlideMilliseconds);
        adw_timed_animation_set_easing(slide, ADW_EASE_IN_CUBIC);
        slid_.emplace(slide, "done", [this, left = std::move(left)] {
            // left_ makes the callback run at most once and lets sync() see that the sheet can be
            // dropped.
            if (!left_) {
                left_ = true;
                left();
            }
        });
        gtk_revealer_set_transition_duration(GTK_REVEALER(backdrop_.get()), sheetSlideMilliseconds);
        gtk_revealer_set_reveal_child(GTK_REVEALER(backdrop_.get()), FALSE);
        adw_animation_play(slide_.get());
    }
    bool hasLeft() const { return left_; }

private:
    static gboolean place(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer self)
    {
        const auto& sheet = *static_cast<const Sheet*>(self);
        // FALSE leaves the backdrop and other children to the overlay's own placement.
        if (child != sheet.card_.get()) {
            return FALSE;
        }
        *allocation = sheet.placement(gtk_widget_get_width(GTK_WIDGET(overlay)), gtk_widget_get_height(GTK_WIDGET(overlay)));
        return TRUE;
    }

    // Slid in by the animation's value, from below the window (0) to its place (1).
    GdkRectangle placement(int width, int height) const
    {
        GtkRequisition minimum {};
        gtk_widget_get_preferred_size(card_.get(), &minimum, nullptr);
        // The sheet is the window's height less the top gap, but never below its minimum: a height
        // of 844 gives 820.
        const int sheetHeight = std::max(minimum.height, height - sheetTopGap);
        const double shown = adw_animation_get_value(slide_.get());
        const int rest = std::max(0, height - sheetHeight);
        // With height 844 and sheet 820, a value of 1 gives top 24, 0.5 gives 434, and 0 gives
        // 844, just below the window.
        const int top = height - static_cast<int>(std::lround((height - rest) * shown));
        // The whole width, or the card's minimum width if that is wider.
        return {0, top, std::max(width, minimum.width), sheetHeight};
    }

    std::shared_ptr<UIViewController> presented_;
    Frame frame_;
    GtkWidget* overlay_;
    GObjectRef<GtkWidget> backdrop_;
    GObjectRef<GtkWidget> card_;
    GObjectRef<AdwAnimation> slide_;
    gulong placement_ = 0;
    std::optional<SignalConnection> slid_;
    bool left_ = false;
};

UIWindowGtk::UIWindowGtk(AdwApplication* application, std::shared_ptr<UIWindow> window)
    : model_(std::move(window))
{
    window_ = GObjectRef<GtkWidget>::retain(adw_application_window_new(GTK_APPLICATION(application)));
    gtk_window_set_title(gtkWindow(), "Astro Vane");
    gtk_window_set_default_size(gtkWindow(), phoneWidth, phoneHeight);
    // The window cannot be made smaller than 360 by 480.
    gtk_widget_set_size_request(window_.get(), 360, 480);
    overlay_ = gtk_overlay_new();
    adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_.get()), overlay_);

    auto* shortcuts = gtk_shortcut_controller_new();
    // Capture phase, so Escape is seen before a focused widget can take it; with no sheet the
    // callback returns FALSE and the key goes on.
    gtk_event_controller_set_propagation_phase(shortcuts, GTK_PHASE_CAPTURE);
    auto* action = gtk_callback_action_new(
        [](GtkWidget*, GVariant*, gpointer self) -> gboolean { return static_cast<UIWindowGtk*>(self)->dismissTopSheet(); }, this, nullptr);
    gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(shortcuts), gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType {}), action));
    gtk_widget_add_controller(window_.get(), shortcuts);
    // The first sync puts the root screen in place before the window is presented.
    sync();
}

UIWindowGtk::~UIWindowGtk()
{
    // A pending idle sync would otherwise run on a destroyed window.
    if (pendingSync_) {
        g_source_remove(pendingSync_);
    }
    // Sheets are destroyed before the window, since their destructors take their widgets out of
    // overlay_.
    leavingSheets_.clear();
    sheets_.clear();
    gtk_window_destroy(gtkWindow());
}

void UIWindowGtk::present()
{
    gtk_window_present(gtkWindow());
    markFirstFrame();
}

void UIWindowGtk::modelChanged()
{
    // Calls made while a sync is pending are folded into that one sync.
    if (pendingSync_) {
        return;
    }
    pendingSync_ = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer self) -> gboolean {
            auto* window = static_cast<UIWindowGtk*>(self);
            // Cleared before syncing, so changes made during the sync schedule another.
            window->pendingSync_ = 0;
            window->sync();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void UIWindowGtk::sync()
{
    // A request arriving during a sync is deferred to the next idle.
    if (syncing_) {
        modelChanged();
        return;
    }
    syncing_ = true;
    // A screen whose view loads while it is shown may replace the root at once (the sign-in
    // screen does); a few passes bring the widgets to where the model settles.
    for (int pass = 0; pass < 4; ++pass) {
        // Taken before each pass, so a root replaced while its screen loads brings another pass;
        // at most four run.
        const auto root = model_ ? model_->rootViewController() : nullptr;
        syncRoot();
        syncSheets();
        if ((model_ ? model_->rootViewController() : nullptr) == root) {
            break;
        }
    }
    // Sheets whose slide has ended are dropped here; the callback given by syncSheets() schedules
    // the sync that drops them.
    std::erase_if(leavingSheets_, [](const auto& sheet) { return sheet->hasLeft(); });
    syncing_ = false;
    markFirstFrame();
}

void UIWindowGtk::syncRoot()
{
    const auto root = model_ ? model_->rootViewController() : nullptr;
    // The root frame is replaced only when the root controller changes; the old widget is unset
    // before its frame is destroyed.
    if (!root_ || root_->screen().controller() != root) {
        if (root_) {
            gtk_overlay_set_child(GTK_OVERLAY(overlay_), nullptr);
            root_.reset();
        }
        if (root) {
            root_ = std::make_unique<Frame>(root, *this);
            gtk_overlay_set_child(GTK_OVERLAY(overlay_), root_->widget());
        }
    }
    if (root_) {
        root_->sync();
    }
}

void UIWindowGtk::syncSheets()
{
    // Presentations in the order they stack: from the root's screens, then from each sheet's.
    std::vector<std::shared_ptr<UIViewController>> wanted;
    // Collects the controllers that the visited screens have presented.
    const auto collect = [&wanted](UIViewController& screen) {
        if (auto presented = screen.presentedViewController()) {
            wanted.push_back(std::move(presented));
        }
    };
    // With no root there is nothing to collect, and every sheet leaves.
    if (root_) {
        root_->screen().forEachScreen(collect);
    }
    std::vector<std::unique_ptr<Sheet>> kept;
    for (std::size_t index = 0; index < wanted.size(); ++index) {
        // Sheets are matched by presented controller; ones already moved into kept are null in
        // sheets_, hence the null check.
        const auto existing = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& sheet) { return sheet && sheet->presented() == wanted[index]; });
        if (existing != sheets_.end()) {
            kept.push_back(std::move(*existing));
        } else {
            kept.push_back(std::make_unique<Sheet>(wanted[index], *this));
        }
        // Synced before its own screens are visited, so they are current; what they present is
        // appended to wanted, which the index loop then reaches.
        kept.back()->sync();
        kept.back()->frame().screen().forEachScreen(collect);
    }
    // Any sheet still here is no longer presented, so it slides out and waits in leavingSheets_.
    for (auto& sheet : sheets_) {
        if (sheet) {
            auto* leaving = sheet.get();
            leaving->leave([this] { modelChanged(); });
            leavingSheets_.push_back(std::move(sheet));
        }
    }
    sheets_ = std::move(kept);
    // Only the top sheet takes input; what lies beneath waits for it to go.
    const auto takeInput = [](GtkWidget* widget, bool enabled) {
        gtk_widget_set_can_target(widget, enabled);
        gtk_widget_set_can_focus(widget, enabled);
    };
    if (root_) {
        // The root takes input only when no sheet is shown.
        takeInput(root_->widget(), sheets_.empty());
    }
    for (std::size_t index = 0; index < sheets_.size(); ++index) {
        // Only the last sheet, which is the top, takes input.
        takeInput(sheets_[index]->widget(), index + 1 == sheets_.size());
    }
}

bool UIWindowGtk::dismissTopSheet()
{
    if (sheets_.empty()) {
        return false;
    }
    // If the top sheet has no presenter, nothing is dismissed, yet the key still counts as
    // handled.
    if (const auto presenter = sheets_.back()->presented()->presentingViewController()) {
        presenter->dismissViewControllerAnimatedCompletion(true, nullptr);
    }
    modelChanged();
    return true;
}

void UIWindowGtk::clearFocus()
{
    gtk_window_set_focus(gtkWindow(), nullptr);
}

void UIWindowGtk::markFirstFrame()
{
    // Only once, when timing is on and the root is a tab bar controller.
    if (firstPaint_ || !DisplayTiming::enabled() || !root_ || !std::dynamic_pointer_cast<UITabBarController>(root_->screen().controller())) {
        return;
    }
    auto* clock = gtk_widget_get_frame_clock(window_.get());
    // The clock is null until the window is realised; present() and each sync() try again.
    if (!clock) {
        return;
    }
    firstPaint_.emplace(clock, "after-paint", [this] {
        // after-paint keeps firing, so the flag lets the mark be made only once.
        if (!firstFramePainted_) {
            firstFramePainted_ = true;
            DisplayTiming::mark("first frame of the tab bar");
        }
    });
}
