#pragma once

#include "display/GObjectRef.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

class UIView;
class UIWindowGtk;

// The widget of one view element of a screen (label, button, text field, web view).
class UIViewGtk {
public:
    virtual ~UIViewGtk() = default;

    UIViewGtk(const UIViewGtk&) = delete;
    UIViewGtk& operator=(const UIViewGtk&) = delete;

    // The widget for the view's kind, or none for a kind that has no widget.
    static std::unique_ptr<UIViewGtk> create(const std::shared_ptr<UIView>& view, UIWindowGtk& window);

    GtkWidget* widget() const { return widget_.get(); }
    // A row of a boxed list (buttons that lead to another screen) rather than a widget of its own.
    virtual bool isListRow() const { return false; }
    // Whether the widget takes the room left on the screen (a web view).
    virtual bool fillsScreen() const { return false; }

    // Brings the widget up to the model: its content, and its layer's border and corners.
    virtual void sync();

protected:
    explicit UIViewGtk(UIWindowGtk& window)
        : window_(window)
    {
    }

    void setWidget(GtkWidget* widget, const std::shared_ptr<UIView>& view);
    UIWindowGtk& window() const { return window_; }

private:
    UIWindowGtk& window_;
    std::weak_ptr<UIView> view_;
    GObjectRef<GtkWidget> widget_;
    GObjectRef<GtkCssProvider> layerStyle_;
    std::string layerCss_;
};
