#pragma once

#include "platform/uikit/NSIndexPath.h"

#include <memory>
#include <optional>
#include <string>

class UITableView;
class UITableViewCell;

// What a table view asks of the object that fills it.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;

    virtual NSInteger numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) = 0;
    virtual NSInteger tableViewNumberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, NSInteger section) = 0;
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
        const NSIndexPath& indexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(const std::shared_ptr<UITableView>& tableView, NSInteger section) = 0;
};

// What a table view tells the object that follows it.
class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;

    virtual void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) = 0;
};
