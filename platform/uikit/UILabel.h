/*
 * Declares a view holding optional text, set from a storyboard coder or directly; no text and
 * empty text stay distinct.
 */
#pragma once

#include "platform/uikit/UIView.h"

#include <optional>
#include <string>

class UILabel : public UIView {
public:
    std::shared_ptr<UIView> initWithCoder(NSCoder& coder) override;

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }

private:
    std::optional<std::string> text_;
};
