#pragma once

#include "display/ScreenGtk.h"
#include "display/SignalConnection.h"

#include <optional>
#include <vector>

class UITabBarController;

// A tab bar controller: its tabs along the bottom with their titles, above them the selected
// tab's screen. A tab's screen is made (and its view loaded) when the tab is first chosen.
class UITabBarControllerGtk : public ScreenGtk {
public:
    UITabBarControllerGtk(std::shared_ptr<UITabBarController> tabBar, UIWindowGtk& window);

    // Each tab brings its own header bar.
    bool hasHeaderBar() const override { return true; }
    void sync() override;
    void forEachScreen(const std::function<void(UIViewController&)>& visit) const override;

private:
    void build();
    void tabChosen();
    void showTab(std::size_t index);

    std::shared_ptr<UITabBarController> tabBar_;
    std::vector<std::shared_ptr<UIViewController>> shownTabs_;
    GtkWidget* stack_ = nullptr;
    std::vector<GtkWidget*> pages_;
    std::vector<std::unique_ptr<ScreenGtk>> screens_;
    std::optional<SignalConnection> switched_;
    bool syncing_ = false;
};
