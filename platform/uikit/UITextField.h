/*
 * Declares a text field that holds its text, an optional placeholder and a flag for whether it is
 * being edited.
 */
#pragma once

#include "platform/uikit/UIView.h"

#include <optional>
#include <string>

class UITextField : public UIView {
public:
    std::shared_ptr<UIView> initWithCoder(NSCoder& coder) override;

    // Never none: an empty field holds the empty text.
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const std::optional<std::string>& placeholder() const { return placeholder_; }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // UIView::endEditing reads this, so a field being edited is resigned by any ancestor's
    // endEditing.
    bool isFirstResponder() const override { return editing_; }

private:
    std::string text_;
    std::optional<std::string> placeholder_;
    bool editing_ = false;
};
