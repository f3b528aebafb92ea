#include "platform/uikit/UIWindow.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UIWindow, UIView> windowClass("UIWindow");
}
