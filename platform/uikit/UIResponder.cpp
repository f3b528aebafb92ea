/*
 * Registers NSObject as the runtime's root class with UIResponder beneath it; init returns the
 * object itself.
 */
#include "platform/uikit/UIResponder.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<NSObject, void> nsObjectClass("NSObject");
[[maybe_unused]] const RuntimeClass<UIResponder, NSObject> responderClass("UIResponder");
}

std::shared_ptr<UIResponder> UIResponder::init()
{
    return sharedAs<UIResponder>();
}
