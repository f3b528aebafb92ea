/*
 * Keeps screens in a vector whose last entry is the top. Pushing makes this controller the pushed
 * screen's parent; popping clears it. The root is never popped.
 */
#include "platform/uikit/UINavigationController.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UINavigationController, UIViewController> navigationClass("UINavigationController");
}

std::shared_ptr<UINavigationController> UINavigationController::initWithRootViewController(const std::shared_ptr<UIViewController>& root)
{
    if (!init()) {
        return nullptr;
    }
    // Clears any earlier stack, so the root becomes the only entry.
    stack_.clear();
    pushViewControllerAnimated(root, false);
    return sharedAs<UINavigationController>();
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const
{
    return stack_.empty() ? nullptr : stack_.back();
}

void UINavigationController::pushViewControllerAnimated(const std::shared_ptr<UIViewController>& controller, bool)
{
    controller->setParentViewController(sharedAs<UIViewController>());
    stack_.push_back(controller);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool)
{
    // With one screen or none on the stack, nothing is popped and none is returned.
    if (stack_.size() < 2) {
        return nullptr;
    }
    auto leaving = stack_.back();
    stack_.pop_back();
    leaving->setParentViewController(nullptr);
    return leaving;
}
