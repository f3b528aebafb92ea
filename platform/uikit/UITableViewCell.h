/*
 * Declares a table row view that carries a style, an optional reuse identifier and a label created
 * with the cell.
 */
#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>

enum class UITableViewCellStyle { Default, Value1, Value2, Subtitle };

class UITableViewCell : public UIView {
public:
    // A default-style cell without a reuse identifier.
    std::shared_ptr<UITableViewCell> init();
    std::shared_ptr<UITableViewCell> initWithStyleReuseIdentifier(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    UITableViewCellStyle style() const { return style_; }
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    // The cell's main label; every style has one.
    std::shared_ptr<UILabel> textLabel() const { return textLabel_; }

    // The table view calls this on a queued cell just before handing it out again. An override can
    // clear state left over from the earlier row.
    virtual void prepareForReuse() {}

private:
    UITableViewCellStyle style_ = UITableViewCellStyle::Default;
    std::optional<std::string> reuseIdentifier_;
    // Created with each cell and never reassigned, so textLabel never gives none.
    std::shared_ptr<UILabel> textLabel_ = std::make_shared<UILabel>();
};
