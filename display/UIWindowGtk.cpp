#include "display/UIWindowGtk.h"

#include "display/DisplayTiming.h"
#include "display/UINavigationControllerGtk.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

namespace {
constexpr int phoneWidth = 390;
constexpr int phoneHeight = 844;
constexpr guint sheetSlideMilliseconds = 300;
}

// A screen as the window or a sheet shows it: with a header bar of its own when it brings none.
class UIWindowGtk::Frame {
public:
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
        if (auto* navigation = dynamic_cast<UINavigationControllerGtk*>(screen_.get())) {
            navigation->addCloseControl(std::move(close));
            return;
        }
        if (!headerBar_) {
            return;
        }
        adw_header_bar_set_show_start_title_buttons(ADW_HEADER_BAR(headerBar_), FALSE);
        adw_header_bar_set_show_end_title_buttons(ADW_HEADER_BAR(headerBar_), FALSE);
        auto* button = gtk_button_new_with_label("Close");
        adw_header_bar_pack_end(ADW_HEADER_BAR(headerBar_), button);
        closeClicked_.emplace(button, "clicked", std::move(close));
    }

    void sync()
    {
        screen_->sync();
        if (title_) {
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

// A presented screen over the window: it slides up over a dimmed backdrop and down again.
class UIWindowGtk::Sheet {
public:
    Sheet(std::shared_ptr<UIViewController> presented, UIWindowGtk& window)
        : presented_(std::move(presented))
        , frame_(presented_, window)
        , overlay_(window.overlay_)
    {
        const guint duration = presented_->wasPresentedAnimated() ? sheetSlideMilliseconds : 0;
        backdrop_ = GObjectRef<GtkWidget>::retain(gtk_revealer_new());
        gtk_revealer_set_transition_type(GTK_REVEALER(backdrop_.get()), GTK_REVEALER_TRANSITION_TYPE_CROSSFADE);
        gtk_revealer_set_transition_duration(GTK_REVEALER(backdrop_.get()), duration);
        auto* shade = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_add_css_class(shade, "sheet-backdrop");
        gtk_revealer_set_child(GTK_REVEALER(backdrop_.get()), shade);

        sheet_ = GObjectRef<GtkWidget>::retain(gtk_revealer_new());
        gtk_revealer_set_transition_type(GTK_REVEALER(sheet_.get()), GTK_REVEALER_TRANSITION_TYPE_SLIDE_UP);
        gtk_revealer_set_transition_duration(GTK_REVEALER(sheet_.get()), duration);
        gtk_widget_set_valign(sheet_.get(), GTK_ALIGN_END);
        auto* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_add_css_class(card, "sheet");
        gtk_widget_set_overflow(card, GTK_OVERFLOW_HIDDEN);
        gtk_widget_set_vexpand(frame_.widget(), TRUE);
        gtk_box_append(GTK_BOX(card), frame_.widget());
        gtk_revealer_set_child(GTK_REVEALER(sheet_.get()), card);
        sizeToWindow(window);

        gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), backdrop_.get());
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), sheet_.get());
        gtk_revealer_set_reveal_child(GTK_REVEALER(backdrop_.get()), TRUE);
        gtk_revealer_set_reveal_child(GTK_REVEALER(sheet_.get()), TRUE);
        frame_.addCloseControl([this, &window] {
            if (const auto presenter = presented_->presentingViewController()) {
                presenter->dismissViewControllerAnimatedCompletion(true, nullptr);
            }
            window.modelChanged();
        });
    }

    ~Sheet()
    {
        gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), sheet_.get());
        gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), backdrop_.get());
    }

    const std::shared_ptr<UIViewController>& presented() const { return presented_; }
    const Frame& frame() const { return frame_; }
    GtkWidget* widget() const { return sheet_.get(); }

    // Leaves the top of the window room above the sheet, as a phone's sheet does.
    void sizeToWindow(UIWindowGtk& window)
    {
        const int height = gtk_widget_get_height(GTK_WIDGET(window.gtkWindow()));
        gtk_widget_set_size_request(sheet_.get(), -1, std::max(0, (height > 0 ? height : phoneHeight) - 24));
    }

    void sync() { const_cast<Frame&>(frame_).sync(); }

    void leave(std::function<void()> left)
    {
        gtk_revealer_set_transition_duration(GTK_REVEALER(sheet_.get()), sheetSlideMilliseconds);
        gtk_revealer_set_transition_duration(GTK_REVEALER(backdrop_.get()), sheetSlideMilliseconds);
        hidden_.emplace(sheet_.get(), "notify::child-revealed", [this, left = std::move(left)] {
            if (!gtk_revealer_get_child_revealed(GTK_REVEALER(sheet_.get())) && !left_) {
                left_ = true;
                left();
            }
        });
        gtk_revealer_set_reveal_child(GTK_REVEALER(backdrop_.get()), FALSE);
        gtk_revealer_set_reveal_child(GTK_REVEALER(sheet_.get()), FALSE);
    }
    bool hasLeft() const { return left_; }

private:
    std::shared_ptr<UIViewController> presented_;
    Frame frame_;
    GtkWidget* overlay_;
    GObjectRef<GtkWidget> backdrop_;
    GObjectRef<GtkWidget> sheet_;
    std::optional<SignalConnection> hidden_;
    bool left_ = false;
};

UIWindowGtk::UIWindowGtk(AdwApplication* application, std::shared_ptr<UIWindow> window)
    : model_(std::move(window))
{
    window_ = GObjectRef<GtkWidget>::retain(adw_application_window_new(GTK_APPLICATION(application)));
    gtk_window_set_title(gtkWindow(), "Astro Vane");
    gtk_window_set_default_size(gtkWindow(), phoneWidth, phoneHeight);
    gtk_widget_set_size_request(window_.get(), 360, 480);
    overlay_ = gtk_overlay_new();
    adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_.get()), overlay_);

    auto* shortcuts = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(shortcuts, GTK_PHASE_CAPTURE);
    auto* action = gtk_callback_action_new(
        [](GtkWidget*, GVariant*, gpointer self) -> gboolean { return static_cast<UIWindowGtk*>(self)->dismissTopSheet(); }, this, nullptr);
    gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(shortcuts), gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType {}), action));
    gtk_widget_add_controller(window_.get(), shortcuts);
    sync();
}

UIWindowGtk::~UIWindowGtk()
{
    if (pendingSync_) {
        g_source_remove(pendingSync_);
    }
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
    if (pendingSync_) {
        return;
    }
    pendingSync_ = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer self) -> gboolean {
            auto* window = static_cast<UIWindowGtk*>(self);
            window->pendingSync_ = 0;
            window->sync();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void UIWindowGtk::sync()
{
    if (syncing_) {
        modelChanged();
        return;
    }
    syncing_ = true;
    // A screen whose view loads while it is shown may replace the root at once (the sign-in
    // screen does); a few passes bring the widgets to where the model settles.
    for (int pass = 0; pass < 4; ++pass) {
        const auto root = model_ ? model_->rootViewController() : nullptr;
        syncRoot();
        syncSheets();
        if ((model_ ? model_->rootViewController() : nullptr) == root) {
            break;
        }
    }
    std::erase_if(leavingSheets_, [](const auto& sheet) { return sheet->hasLeft(); });
    syncing_ = false;
    markFirstFrame();
}

void UIWindowGtk::syncRoot()
{
    const auto root = model_ ? model_->rootViewController() : nullptr;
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
    const auto collect = [&wanted](UIViewController& screen) {
        if (auto presented = screen.presentedViewController()) {
            wanted.push_back(std::move(presented));
        }
    };
    if (root_) {
        root_->screen().forEachScreen(collect);
    }
    std::vector<std::unique_ptr<Sheet>> kept;
    for (std::size_t index = 0; index < wanted.size(); ++index) {
        const auto existing = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& sheet) { return sheet && sheet->presented() == wanted[index]; });
        if (existing != sheets_.end()) {
            kept.push_back(std::move(*existing));
        } else {
            kept.push_back(std::make_unique<Sheet>(wanted[index], *this));
        }
        kept.back()->sync();
        kept.back()->frame().screen().forEachScreen(collect);
    }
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
        takeInput(root_->widget(), sheets_.empty());
    }
    for (std::size_t index = 0; index < sheets_.size(); ++index) {
        takeInput(sheets_[index]->widget(), index + 1 == sheets_.size());
    }
}

bool UIWindowGtk::dismissTopSheet()
{
    if (sheets_.empty()) {
        return false;
    }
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
    if (firstPaint_ || !DisplayTiming::enabled() || !root_ || !std::dynamic_pointer_cast<UITabBarController>(root_->screen().controller())) {
        return;
    }
    auto* clock = gtk_widget_get_frame_clock(window_.get());
    if (!clock) {
        return;
    }
    firstPaint_.emplace(clock, "after-paint", [this] {
        if (!firstFramePainted_) {
            firstFramePainted_ = true;
            DisplayTiming::mark("first frame of the tab bar");
        }
    });
}
