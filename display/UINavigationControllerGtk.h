#pragma once

#include "display/ScreenGtk.h"
#include "display/SignalConnection.h"

#include <optional>
#include <vector>

class UINavigationController;

// A navigation controller: a header bar with the top screen's title and a back button, over the
// stack of screens. Pushed screens slide in from the end, popped ones slide out.
class UINavigationControllerGtk : public ScreenGtk {
public:
    UINavigationControllerGtk(std::shared_ptr<UINavigationController> navigation, UIWindowGtk& window);

    bool hasHeaderBar() const override { return true; }
    void sync() override;
    void forEachScreen(const std::function<void(UIViewController&)>& visit) const override;

    // A presented navigation controller: a close control beside the window's own buttons.
    void addCloseControl(std::function<void()> close);

private:
    void addBackAction();
    void syncStack();
    bool focusIsHereOrNowhere() const;
    void dropLeavingScreens();

    std::shared_ptr<UINavigationController> navigation_;
    GtkWidget* headerBar_;
    GtkWidget* title_;
    GtkWidget* backButton_;
    GtkWidget* stack_;
    std::vector<std::unique_ptr<ScreenGtk>> screens_;
    std::vector<std::unique_ptr<ScreenGtk>> leaving_;
    GObjectRef<GSimpleAction> backAction_;
    std::optional<SignalConnection> back_;
    std::optional<SignalConnection> mouseBackPressed_;
    std::optional<SignalConnection> transitionEnded_;
    std::optional<SignalConnection> closeClicked_;
    std::function<void()> close_;
};
