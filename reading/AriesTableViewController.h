#pragma once

#include "platform/uikit/UITableViewController.h"

#include <string>

// The reuse identifier of the Aries menu's cells, made once on first use.
const std::string& cellIdentifier();

// The Aries menu: the periods of 2016 and 2017. Three of its rows open a new Aries menu
// over it; the others do nothing.
class AriesTableViewController : public UITableViewController {
public:
    void viewDidLoad() override;
    NSInteger numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
    NSInteger tableViewNumberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, NSInteger section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
        const NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(const std::shared_ptr<UITableView>& tableView, NSInteger section) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) override;
};
