#pragma once

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewProtocols.h"
#include "platform/uikit/UIView.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class UITableViewStyle { Plain, Grouped };

// A table of sections and rows filled by its data source. Its cells are made by the data
// source, which takes them from the reuse queue; reloading returns the shown cells to it.
class UITableView : public UIView {
public:
    using CellFactory = std::function<std::shared_ptr<UITableViewCell>(const std::string& reuseIdentifier)>;

    explicit UITableView(UITableViewStyle style = UITableViewStyle::Plain);
    std::shared_ptr<UIView> initWithCoder(NSCoder& coder) override;

    UITableViewStyle style() const { return style_; }

    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) { dataSource_ = dataSource; }
    std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) { delegate_ = delegate; }

    template <class Cell>
    void registerClassForCellReuseIdentifier(const std::string& reuseIdentifier)
    {
        registerCellFactoryForReuseIdentifier(
            [](const std::string& identifier) {
                return std::make_shared<Cell>()->initWithStyleReuseIdentifier(UITableViewCellStyle::Default, identifier);
            },
            reuseIdentifier);
    }
    void registerCellFactoryForReuseIdentifier(CellFactory factory, const std::string& reuseIdentifier);

    // A queued cell, else a new one of the registered class, else none.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(std::string_view reuseIdentifier);

    // Asks the data source afresh; the cells shown so far go back to the reuse queue.
    void reloadData();
    NSInteger numberOfSections();
    NSInteger numberOfRowsInSection(NSInteger section);
    std::optional<std::string> headerTitleForSection(NSInteger section);
    // The cell shown for the row, or none.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    // The row scrolled out of sight: its cell goes back to the reuse queue.
    void endDisplayingCellAtIndexPath(const NSIndexPath& indexPath);

    // The user taps a row: it becomes selected and the delegate hears of it.
    void selectRowAtIndexPath(const NSIndexPath& indexPath);
    void deselectRowAtIndexPathAnimated(const NSIndexPath& indexPath, bool animated);
    std::optional<NSIndexPath> indexPathForSelectedRow() const { return selectedRow_; }

private:
    struct Section {
        std::optional<std::string> header;
        std::vector<std::shared_ptr<UITableViewCell>> cells;
    };

    void reloadIfNeeded();
    void enqueue(std::shared_ptr<UITableViewCell> cell);
    void enqueueShownCells();

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> delegate_;
    std::map<std::string, CellFactory, std::less<>> registeredCells_;
    std::map<std::string, std::deque<std::shared_ptr<UITableViewCell>>, std::less<>> reuseQueues_;
    std::vector<Section> sections_;
    bool loaded_ = false;
    std::optional<NSIndexPath> selectedRow_;
};
