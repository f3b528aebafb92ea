/*
 * Registers UILabel with the runtime and decodes its text before the base view attributes.
 */
#include "platform/uikit/UILabel.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UILabel, UIView> labelClass("UILabel");
}

std::shared_ptr<UIView> UILabel::initWithCoder(NSCoder& coder)
{
    text_ = coder.decodeString("text");
    return UIView::initWithCoder(coder);
}
