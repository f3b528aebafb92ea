/*
 * Declares a container screen that holds its tab screens and the index of the selected one, which
 * starts at 0.
 */
#pragma once

#include "platform/uikit/UIViewController.h"

#include <vector>

class UITabBarController : public UIViewController {
public:
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return tabs_; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);

    std::size_t selectedIndex() const { return selectedIndex_; }
    // An index past the last tab is ignored.
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<UIViewController> selectedViewController() const;

private:
    // Held strongly here, while each tab keeps only a weak link back to its parent.
    std::vector<std::shared_ptr<UIViewController>> tabs_;
    std::size_t selectedIndex_ = 0;
};
