/*
 * Makes a screen whose root view is a table view of the stored style, and which answers that table
 * as both its data source and its delegate. Its defaults give one section, with no rows and no
 * header, and ignore selection.
 */
#include "platform/uikit/UITableViewController.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<UITableViewController, UIViewController> tableControllerClass("UITableViewController");
}

std::shared_ptr<UITableViewController> UITableViewController::initWithStyle(UITableViewStyle style)
{
    style_ = style;
    // The base initializer returns this screen typed as a UIViewController, and the cast narrows
    // it back.
    return std::static_pointer_cast<UITableViewController>(initWithNibNameBundle(std::nullopt, nullptr));
}

std::shared_ptr<UIViewController> UITableViewController::initWithCoder(NSCoder& coder)
{
    // Only the exact value grouped gives a grouped style. Any other value, or a missing key, gives
    // plain.
    style_ = coder.decodeString("tableStyle") == "grouped" ? UITableViewStyle::Grouped : UITableViewStyle::Plain;
    return UIViewController::initWithCoder(coder);
}

std::shared_ptr<UITableView> UITableViewController::tableView()
{
    return std::dynamic_pointer_cast<UITableView>(view());
}

void UITableViewController::loadView()
{
    // The base may take over a storyboard view. When that view is not a table view, it is replaced
    // by a new table of style_.
    UIViewController::loadView();
    auto table = std::dynamic_pointer_cast<UITableView>(view());
    if (!table) {
        table = std::make_shared<UITableView>(style_);
        setView(table);
    }
    const auto self = sharedAs<UITableViewController>();
    // The table keeps these links weakly, so it does not keep its controller alive.
    table->setDataSource(self);
    table->setDelegate(self);
}

NSInteger UITableViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&)
{
    return 1;
}

NSInteger UITableViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<UITableView>&, NSInteger)
{
    return 0;
}

std::shared_ptr<UITableViewCell> UITableViewController::tableViewCellForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&)
{
    // A fresh cell with no reuse identifier, so the table drops it on reload instead of queueing
    // it.
    return std::make_shared<UITableViewCell>()->init();
}

std::optional<std::string> UITableViewController::tableViewTitleForHeaderInSection(const std::shared_ptr<UITableView>&, NSInteger)
{
    return std::nullopt;
}

void UITableViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&)
{
}
