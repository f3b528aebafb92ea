/*
 * Keeps a tab bar controller's tab screens and a selected index that stays within the list. Each
 * tab is made a child of this controller, so that tab's tabBarController lookup finds it.
 */
#include "platform/uikit/UITabBarController.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UITabBarController, UIViewController> tabBarClass("UITabBarController");
}

void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers)
{
    // Old tabs lose their parent first, so a screen dropped from the list no longer reaches this
    // controller.
    for (const auto& old : tabs_) {
        old->setParentViewController(nullptr);
    }
    tabs_ = std::move(controllers);
    for (const auto& tab : tabs_) {
        tab->setParentViewController(sharedAs<UIViewController>());
    }
    // Selection restarts at the first tab. With an empty list, index 0 is past the end, so
    // selectedViewController gives none.
    selectedIndex_ = 0;
}

void UITabBarController::setSelectedIndex(std::size_t index)
{
    if (index < tabs_.size()) {
        selectedIndex_ = index;
    }
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const
{
    return selectedIndex_ < tabs_.size() ? tabs_[selectedIndex_] : nullptr;
}
