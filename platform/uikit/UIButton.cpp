/*
 * Registers UIButton with the runtime, decodes its title and dispatches taps. A tap goes first to
 * each live target whose event matches, performing its action by name with the button as sender,
 * then to each matching handler.
 */
#include "platform/uikit/UIButton.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UIButton, UIView> buttonClass("UIButton");
}

std::shared_ptr<UIView> UIButton::initWithCoder(NSCoder& coder)
{
    // The title is decoded before the base class reads the remaining view attributes.
    title_ = coder.decodeString("title");
    return UIView::initWithCoder(coder);
}

void UIButton::addTargetActionForControlEvents(const std::shared_ptr<NSObject>& target, std::string action, UIControlEvents events)
{
    targetActions_.push_back({target, std::move(action), events});
}

void UIButton::addHandlerForControlEvents(std::function<void()> handler, UIControlEvents events)
{
    handlers_.push_back({std::move(handler), events});
}

void UIButton::sendActionsForControlEvents(UIControlEvents events)
{
    const auto sender = shared_from_this();
    // Copies of both lists are iterated, so a target or handler that registers more during
    // dispatch cannot invalidate the loop; new entries run from the next send.
    const auto targetActions = targetActions_;
    for (const auto& targetAction : targetActions) {
        // Targets are held weakly; a destroyed target is skipped, not removed.
        const auto target = targetAction.target.lock();
        if (target && targetAction.events == events) {
            Runtime::shared().perform(*target, targetAction.action, sender);
        }
    }
    const auto handlers = handlers_;
    for (const auto& handler : handlers) {
        if (handler.events == events) {
            handler.handler();
        }
    }
}
