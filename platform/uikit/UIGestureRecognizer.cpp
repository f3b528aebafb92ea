/*
 * Registers both recognizer classes with the runtime and stores a weak target with an action name.
 * Recognising performs that action on the target through the runtime, with the recognizer as
 * sender.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UIGestureRecognizer, NSObject> recognizerClass("UIGestureRecognizer");
[[maybe_unused]] const RuntimeClass<UITapGestureRecognizer, UIGestureRecognizer> tapClass("UITapGestureRecognizer");
}

std::shared_ptr<UIGestureRecognizer> UIGestureRecognizer::initWithTargetAction(const std::shared_ptr<NSObject>& target, std::string action)
{
    target_ = target;
    action_ = std::move(action);
    return sharedAs<UIGestureRecognizer>();
}

void UIGestureRecognizer::recognize()
{
    // Once the target has gone away, recognition does nothing.
    if (const auto receiver = target_.lock()) {
        Runtime::shared().perform(*receiver, action_, shared_from_this());
    }
}
