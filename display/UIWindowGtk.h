#pragma once

#include "display/GObjectRef.h"
#include "display/ScreenGtk.h"
#include "display/SignalConnection.h"

#include <adwaita.h>

#include <memory>
#include <optional>
#include <vector>

class UIWindow;
class UIViewController;

// The application's window: the model window's root screen, and over it a sheet for each
// screen presented modally, which Escape or its close control dismisses through the model.
// Widgets follow the model: every input becomes a model event, after which modelChanged()
// brings every widget up to the model before the next frame.
class UIWindowGtk {
public:
    UIWindowGtk(AdwApplication* application, std::shared_ptr<UIWindow> window);
    ~UIWindowGtk();

    UIWindowGtk(const UIWindowGtk&) = delete;
    UIWindowGtk& operator=(const UIWindowGtk&) = delete;

    GtkWindow* gtkWindow() const { return GTK_WINDOW(window_.get()); }
    void present();

    // A model event happened: the widgets follow it before the next frame.
    void modelChanged();
    // Brings every widget up to the model now.
    void sync();
    // Takes the keyboard focus away from every field.
    void clearFocus();

private:
    class Sheet;
    class Frame;

    void syncRoot();
    void syncSheets();
    bool dismissTopSheet();
    void markFirstFrame();

    std::shared_ptr<UIWindow> model_;
    GObjectRef<GtkWidget> window_;
    GtkWidget* overlay_;
    std::unique_ptr<Frame> root_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    std::vector<std::unique_ptr<Sheet>> leavingSheets_;
    guint pendingSync_ = 0;
    bool syncing_ = false;
    bool firstFramePainted_ = false;
    std::optional<SignalConnection> firstPaint_;
};
