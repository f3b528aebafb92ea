#pragma once

#include "display/GObjectRef.h"

#include <gtk/gtk.h>

#include <functional>
#include <memory>

class UIViewController;
class UIWindowGtk;

// The widgets of one screen of the model. The screen's view loads when it is first shown, that
// is when its ScreenGtk is made. sync() brings the widgets up to the model after a model event.
class ScreenGtk {
public:
    virtual ~ScreenGtk() = default;

    ScreenGtk(const ScreenGtk&) = delete;
    ScreenGtk& operator=(const ScreenGtk&) = delete;

    // The widgets for the screen's kind: tab bar, navigation, table or plain screen.
    static std::unique_ptr<ScreenGtk> create(const std::shared_ptr<UIViewController>& controller, UIWindowGtk& window);

    GtkWidget* widget() const { return widget_.get(); }
    const std::shared_ptr<UIViewController>& controller() const { return controller_; }
    // Whether the screen brings a header bar of its own (a navigation controller does).
    virtual bool hasHeaderBar() const { return false; }

    virtual void sync() = 0;
    // This screen and every screen shown inside it, outermost first.
    virtual void forEachScreen(const std::function<void(UIViewController&)>& visit) const { visit(*controller_); }

    // Keeps the control that has the keyboard focus on this screen, as another screen covers it.
    void rememberFocus();
    // Gives that control the focus again once the screen is back on top.
    void restoreFocus();

protected:
    ScreenGtk(std::shared_ptr<UIViewController> controller, UIWindowGtk& window)
        : controller_(std::move(controller))
        , window_(window)
    {
    }

    void setWidget(GtkWidget* widget) { widget_ = GObjectRef<GtkWidget>::retain(widget); }
    UIWindowGtk& window() const { return window_; }

private:
    std::shared_ptr<UIViewController> controller_;
    UIWindowGtk& window_;
    GObjectRef<GtkWidget> widget_;
    GObjectRef<GtkWidget> focusOnReturn_;
};
