/*
 * Checks how UITableView draws on its data source and delegate. It covers section and row counts,
 * headers and cells, bounds on index paths, negative counts, per-identifier reuse queues across
 * reloadData, and selection. SignDataSource serves as both data source and delegate; its optional
 * counts can override what its sections give, and it records each selection. The fixture registers
 * SignCell under "Sign" before any cell is requested. The last test checks that
 * UITableViewController makes its own table view and acts as that table's data source and
 * delegate.
 */
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
using testing::ElementsAre;

class SignCell : public UITableViewCell {
public:
    // The counter shows how many times the table handed this cell out again from its reuse queue.
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

struct SectionContent {
    std::optional<std::string> header;
    std::vector<std::string> rows;
};

// Fills the table from its sections; cells come from the reuse queue "Sign" unless told otherwise.
class SignDataSource : public UITableViewDataSource, public UITableViewDelegate {
public:
    NSInteger numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) override
    {
        // sectionCount, when set, replaces the real number of sections, so the tests can report
        // counts that the content does not match, such as negative ones.
        return sectionCount.value_or(static_cast<NSInteger>(sections.size()));
    }
    NSInteger tableViewNumberOfRowsInSection(const std::shared_ptr<UITableView>&, NSInteger section) override
    {
        if (rowCount) {
            return *rowCount;
        }
        // Without an override the section index is checked by .at, which throws on a section that
        // does not exist.
        return static_cast<NSInteger>(sections.at(static_cast<std::size_t>(section)).rows.size());
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
        const NSIndexPath& indexPath) override
    {
        // Cells come from the table's "Sign" queue, or are plain cells with no reuse identifier
        // when withReuseIdentifier is false.
        auto cell = withReuseIdentifier ? tableView->dequeueReusableCellWithIdentifier("Sign") : std::make_shared<UITableViewCell>()->init();
        // The text always comes from sections, whatever counts the overrides report.
        cell->textLabel()->setText(sections.at(static_cast<std::size_t>(indexPath.section)).rows.at(static_cast<std::size_t>(indexPath.row)));
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(const std::shared_ptr<UITableView>&, NSInteger section) override
    {
        // Headers are bounds-checked here, so an unknown section gets no header instead of
        // throwing.
        return section < static_cast<NSInteger>(sections.size()) ? sections[static_cast<std::size_t>(section)].header : std::nullopt;
    }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) override
    {
        selections.emplace_back(tableView, indexPath);
    }

    // By default there are two sections, "Fire" with Aries and Leo and an unnamed one with Taurus,
    // which gives three cells in all.
    std::vector<SectionContent> sections {{"Fire", {"Aries", "Leo"}}, {std::nullopt, {"Taurus"}}};
    std::optional<NSInteger> sectionCount;
    std::optional<NSInteger> rowCount;
    bool withReuseIdentifier = true;
    std::vector<std::pair<std::shared_ptr<UITableView>, NSIndexPath>> selections;
};

class TableViewTest : public testing::Test {
protected:
    TableViewTest()
    {
        // The class is registered before the data source is set, so every cell the source dequeues
        // can be made.
        table->registerClassForCellReuseIdentifier<SignCell>("Sign");
        table->setDataSource(source);
        table->setDelegate(source);
    }

    // Asks the table for every cell, section by section and row by row; with the default content
    // this gives Aries, Leo and Taurus.
    std::vector<std::shared_ptr<UITableViewCell>> shownCells() const
    {
        std::vector<std::shared_ptr<UITableViewCell>> cells;
        for (NSInteger section = 0; section < table->numberOfSections(); ++section) {
            for (NSInteger row = 0; row < table->numberOfRowsInSection(section); ++row) {
                cells.push_back(table->cellForRowAtIndexPath({section, row}));
            }
        }
        return cells;
    }

    std::shared_ptr<UITableView> table = std::make_shared<UITableView>();
    std::shared_ptr<SignDataSource> source = std::make_shared<SignDataSource>();
};

TEST_F(TableViewTest, ShowsTheSectionsRowsHeadersAndCellsOfTheDataSource)
{
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(table->headerTitleForSection(0), "Fire");
    EXPECT_EQ(table->headerTitleForSection(1), std::nullopt);
    // indexPathForRowInSection takes the row first, so (1, 0) is row 1 of section 0, which is
    // "Leo". The brace form {1, 0} puts the section first, so it means section 1, row 0, which is
    // "Taurus".
    EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0))->textLabel()->text(), "Leo");
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->textLabel()->text(), "Taurus");

    // If these paths reached the data source, its .at calls would throw, so the table itself must
    // return null for paths outside its counts.
    for (const NSIndexPath outside : {NSIndexPath {0, 2}, NSIndexPath {2, 0}, NSIndexPath {-1, 0}, NSIndexPath {0, -1}}) {
        EXPECT_EQ(table->cellForRowAtIndexPath(outside), nullptr) << outside.section << "/" << outside.row;
    }
    EXPECT_EQ(table->numberOfRowsInSection(-1), 0);
    EXPECT_EQ(table->headerTitleForSection(7), std::nullopt);
}

TEST_F(TableViewTest, TreatsNegativeCountsAsZero)
{
    source->sectionCount = -1;
    EXPECT_EQ(table->numberOfSections(), 0);

    source->sectionCount = 1;
    // The counts are changed and reloadData is called before they are read again.
    source->rowCount = -3;
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

TEST_F(TableViewTest, DequeuesNewCellsOfTheRegisteredClassOnly)
{
    // When the queue is empty, dequeuing makes a new cell of the registered class; an identifier
    // with no class gives null.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Unregistered"), nullptr);

    const auto first = table->dequeueReusableCellWithIdentifier("Sign");
    const auto second = table->dequeueReusableCellWithIdentifier("Sign");

    ASSERT_NE(std::dynamic_pointer_cast<SignCell>(first), nullptr);
    EXPECT_EQ(first->reuseIdentifier(), "Sign");
    EXPECT_NE(first, second);
}

TEST_F(TableViewTest, ReloadingReusesTheCellsShownBefore)
{
    const auto before = shownCells();
    ASSERT_EQ(before.size(), 3u);

    table->reloadData();

    const auto after = shownCells();
    // After reloading, the same cells come back in the same order, each passed through
    // prepareForReuse exactly once.
    EXPECT_EQ(after, before);
    for (const auto& cell : after) {
        EXPECT_EQ(std::static_pointer_cast<SignCell>(cell)->reuses, 1);
    }
}

TEST_F(TableViewTest, DoesNotQueueCellsWithoutAReuseIdentifier)
{
    source->withReuseIdentifier = false;
    // Only weak pointers are kept, so the test itself holds no cell alive across the reload.
    std::vector<std::weak_ptr<UITableViewCell>> before;
    for (const auto& cell : shownCells()) {
        before.push_back(cell);
    }

    table->reloadData();

    for (const auto& cell : before) {
        EXPECT_TRUE(cell.expired());
    }
}

TEST_F(TableViewTest, SelectingARowRecordsItAndTellsTheDelegate)
{
    table->selectRowAtIndexPath({1, 0});

    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath {1, 0}));
    ASSERT_EQ(source->selections.size(), 1u);
    EXPECT_EQ(source->selections[0].first, table);
    EXPECT_EQ(source->selections[0].second, (NSIndexPath {1, 0}));

    // Deselecting a row that is not selected leaves the current selection in place.
    table->deselectRowAtIndexPathAnimated({0, 0}, false);
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath {1, 0}));
    table->deselectRowAtIndexPathAnimated({1, 0}, false);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

class SignsController : public UITableViewController {
public:
    // Every section reports 12 rows, and selections only record the row.
    NSInteger tableViewNumberOfRowsInSection(const std::shared_ptr<UITableView>&, NSInteger) override { return 12; }
    void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& indexPath) override
    {
        selectedRows.push_back(indexPath.row);
    }
    std::vector<NSInteger> selectedRows;
};

TEST(TableViewControllerSetup, TableViewLoadsTheViewAndFollowsItself)
{
    const auto controller = std::make_shared<SignsController>();
    controller->initWithStyle(UITableViewStyle::Grouped);

    // Asking for the table loads the controller's view, and that view is the table itself.
    const auto table = controller->tableView();

    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(controller->isViewLoaded());
    EXPECT_EQ(controller->view(), table);
    EXPECT_EQ(table->style(), UITableViewStyle::Grouped);
    EXPECT_EQ(table->dataSource(), controller);
    EXPECT_EQ(table->delegate(), controller);
    // The table reads its rows from the controller, so the override's 12 comes through, and
    // selecting row 3 reaches the controller's own delegate method.
    EXPECT_EQ(table->numberOfRowsInSection(0), 12);
    table->selectRowAtIndexPath({0, 3});
    EXPECT_THAT(controller->selectedRows, ElementsAre(3));
}
}
