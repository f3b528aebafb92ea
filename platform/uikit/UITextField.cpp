/*
 * Decodes a text field's text, which defaults to empty, and its optional placeholder. Editing is
 * tracked through first-responder calls, which always accept.
 */
#include "platform/uikit/UITextField.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UITextField, UIView> textFieldClass("UITextField");
}

std::shared_ptr<UIView> UITextField::initWithCoder(NSCoder& coder)
{
    text_ = coder.decodeString("text").value_or("");
    placeholder_ = coder.decodeString("placeholder");
    return UIView::initWithCoder(coder);
}

bool UITextField::becomeFirstResponder()
{
    editing_ = true;
    return true;
}

bool UITextField::resignFirstResponder()
{
    editing_ = false;
    return true;
}
