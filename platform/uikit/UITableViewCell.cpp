/*
 * Sets a cell's style and optional reuse identifier after construction. The plain init leaves no
 * identifier, so a table view's reuse queue will not keep such a cell.
 */
#include "platform/uikit/UITableViewCell.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UITableViewCell, UIView> cellClass("UITableViewCell");
}

std::shared_ptr<UITableViewCell> UITableViewCell::init()
{
    return initWithStyleReuseIdentifier(UITableViewCellStyle::Default, std::nullopt);
}

std::shared_ptr<UITableViewCell> UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
{
    style_ = style;
    reuseIdentifier_ = std::move(reuseIdentifier);
    return sharedAs<UITableViewCell>();
}
