#pragma once

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

#include <memory>

class UIWindow : public UIView {
public:
    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
    // Replaces the root screen at once, without animation.
    void setRootViewController(std::shared_ptr<UIViewController> controller) { rootViewController_ = std::move(controller); }

    // Showing the window loads its root screen's view, display or not.
    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyAndVisible_; }

private:
    std::shared_ptr<UIViewController> rootViewController_;
    bool keyAndVisible_ = false;
};
