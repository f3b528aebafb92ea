#pragma once

#include "platform/uikit/UIViewController.h"

#include <vector>

// A stack of screens; the top one is shown, the others wait beneath it.
class UINavigationController : public UIViewController {
public:
    std::shared_ptr<UINavigationController> initWithRootViewController(const std::shared_ptr<UIViewController>& root);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<UIViewController> topViewController() const;

    void pushViewControllerAnimated(const std::shared_ptr<UIViewController>& controller, bool animated);
    // Never pops the root; gives the screen that left, or none.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);

private:
    std::vector<std::shared_ptr<UIViewController>> stack_;
};
