#include "platform/uikit/UIWindow.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UIWindow, UIView> windowClass("UIWindow");
}

void UIWindow::makeKeyAndVisible()
{
    keyAndVisible_ = true;
    // Held here: the screen may replace itself as root while its view loads.
    if (const auto root = rootViewController_) {
        root->view();
    }
}
