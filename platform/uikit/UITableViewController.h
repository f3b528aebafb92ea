/*
 * Declares a view controller that is also the data source and delegate of its own table. It keeps
 * the table style until its view is built.
 */
#pragma once

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewProtocols.h"
#include "platform/uikit/UIViewController.h"

// A screen whose view is a table view that it fills and follows itself.
class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    virtual std::shared_ptr<UITableViewController> initWithStyle(UITableViewStyle style);
    std::shared_ptr<UIViewController> initWithCoder(NSCoder& coder) override;

    // The screen's view, loading it on first use.
    std::shared_ptr<UITableView> tableView();
    void loadView() override;

    NSInteger numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
    NSInteger tableViewNumberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, NSInteger section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
        const NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(const std::shared_ptr<UITableView>& tableView, NSInteger section) override;
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) override;

private:
    // Read only when loadView builds a new table, so a table that already exists keeps its style.
    UITableViewStyle style_ = UITableViewStyle::Plain;
};
