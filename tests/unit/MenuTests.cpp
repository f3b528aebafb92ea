/*
 * Tests the Aries menu's table data source and row selection, then the menus with no content and
 * the plain screens. The menu has a 2016 section of 5 rows and a 2017 section of 14 rows. Any
 * other section, including a negative one, gives no rows and no header. Selecting one of three
 * particular rows presents a new Aries menu inside a navigation controller; every other row
 * presents nothing. Cells come from the passed table view under the "cellIdentifier" reuse
 * identifier, and a table with no registration gets plain cells instead.
 */
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableViewController.h"
#include "reading/AriesTableViewController.h"
#include "support/ConsoleCapture.h"
#include "support/ScreenByName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::shared_ptr<AriesTableViewController> loadedAriesMenu()
{
    // Loads the scene from the storyboard by name. Accessing view forces the view to load so the
    // table is ready before any query.
    auto menu = screenByName<AriesTableViewController>("AriesTableViewController");
    menu->view();
    return menu;
}

std::optional<std::string> textOf(const std::shared_ptr<UITableViewCell>& cell)
{
    // Reads the cell's default text label, which stays nullopt when the controller never set it.
    return cell->textLabel()->text();
}

TEST(AriesMenu, ShowsTwoSectionsOfPeriods)
{
    const auto menu = loadedAriesMenu();
    const auto table = menu->tableView();

    EXPECT_EQ(menu->title(), "Aries");
    EXPECT_EQ(menu->numberOfSectionsInTableView(table), 2);
    EXPECT_EQ(table->numberOfSections(), 2);

    struct SectionCase {
        NSInteger section;
        NSInteger rows;
        std::optional<std::string> header;
    };
    // Section 2 and section -1 are out of range; they must answer 0 rows and no header rather than
    // fail.
    for (const auto& [section, rows, header] : std::vector<SectionCase> {
             {0, 5, "Aries 2016"}, {1, 14, "Aries 2017"}, {2, 0, std::nullopt}, {-1, 0, std::nullopt}}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(menu->tableViewNumberOfRowsInSection(table, section), rows);
        EXPECT_EQ(menu->tableViewTitleForHeaderInSection(table, section), header);
    }

    const std::vector<std::string> expected2016 {"Aries Daily", "Aries for October", "Aries for November", "Aries for December", "Aries for 2016"};
    const std::vector<std::string> expected2017 {"Aries Daily", "Aries for January", "Aries for February", "Aries for March", "Aries for April",
        "Aries for May", "Aries for June", "Aries for July", "Aries for August", "Aries for September", "Aries for October",
        "Aries for November", "Aries for December", "Aries for 2017"};
    // 2016 lists Daily, three months and the year (5 rows). 2017 lists Daily, all twelve months
    // and the year (14 rows).
    for (const auto& [section, texts] : std::vector<std::pair<NSInteger, std::vector<std::string>>> {{0, expected2016}, {1, expected2017}}) {
        for (std::size_t row = 0; row < texts.size(); ++row) {
            EXPECT_EQ(textOf(table->cellForRowAtIndexPath({section, static_cast<NSInteger>(row)})), texts[row]) << section << "/" << row;
        }
    }
}

TEST(AriesMenu, CellsComeFromTheGivenTableViewAndGetTheirTextAnew)
{
    const auto menu = loadedAriesMenu();
    const auto table = menu->tableView();
    // {1, 13} is the last row of the 2017 section.
    const auto shown = table->cellForRowAtIndexPath({1, 13});
    ASSERT_EQ(textOf(shown), "Aries for 2017");

    // Ending display returns the cell to the table's reuse queue, so the next dequeue gives back
    // the same object. Its text must then be set for the new row.
    table->endDisplayingCellAtIndexPath({1, 13});
    const auto reused = menu->tableViewCellForRowAtIndexPath(table, {0, 1});

    EXPECT_EQ(reused, shown);
    EXPECT_EQ(textOf(reused), "Aries for October");
    EXPECT_EQ(reused->reuseIdentifier(), cellIdentifier());
    EXPECT_EQ(cellIdentifier(), "cellIdentifier");
}

TEST(AriesMenu, AForeignTableViewWithoutRegistrationGivesPlainCellsWithoutText)
{
    const auto menu = loadedAriesMenu();
    const auto foreign = std::make_shared<UITableView>();
    // The foreign table has nothing registered, so every path, including out-of-range and negative
    // ones, gets a new default-style cell with no reuse identifier and no text.
    for (const NSIndexPath indexPath : {NSIndexPath {0, 0}, NSIndexPath {1, 13}, NSIndexPath {5, 2}, NSIndexPath {-1, -1}}) {
        const auto cell = menu->tableViewCellForRowAtIndexPath(foreign, indexPath);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->text(), std::nullopt);
        EXPECT_EQ(cell->reuseIdentifier(), std::nullopt);
        EXPECT_EQ(cell->style(), UITableViewCellStyle::Default);
    }
}

TEST(AriesMenu, RowsOutsideTheContentKeepTheDequeuedCellWithoutText)
{
    const auto menu = loadedAriesMenu();
    const auto table = menu->tableView();
    // One past the last row of each section, a missing section and a negative row. The dequeued
    // cell is still returned, but no text is set on it.
    for (const NSIndexPath indexPath : {NSIndexPath {0, 5}, NSIndexPath {1, 14}, NSIndexPath {2, 0}, NSIndexPath {0, -1}}) {
        const auto cell = menu->tableViewCellForRowAtIndexPath(table, indexPath);
        EXPECT_EQ(cell->reuseIdentifier(), cellIdentifier());
        EXPECT_EQ(cell->textLabel()->text(), std::nullopt);
    }
}

// Returns the Aries menu only when the presented controller is a navigation controller holding
// exactly one screen of that class; in any other case it returns null.
std::shared_ptr<AriesTableViewController> presentedMenuOf(const UIViewController& presenter)
{
    const auto navigation = std::dynamic_pointer_cast<UINavigationController>(presenter.presentedViewController());
    if (!navigation || navigation->viewControllers().size() != 1) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<AriesTableViewController>(navigation->topViewController());
}

TEST(AriesMenu, ThreeRowsPresentANewAriesMenuAnimated)
{
    // 2016 Daily, October 2016 and 2017 Daily are the only rows that present a menu.
    for (const NSIndexPath indexPath : {NSIndexPath {0, 0}, NSIndexPath {0, 1}, NSIndexPath {1, 0}}) {
        const auto menu = loadedAriesMenu();
        menu->tableView()->selectRowAtIndexPath(indexPath);

        const auto presented = presentedMenuOf(*menu);
        ASSERT_NE(presented, nullptr);
        EXPECT_NE(presented, menu);
        // The presentation must be animated, and the selected row must stay selected afterwards.
        EXPECT_TRUE(menu->presentedViewController()->wasPresentedAnimated());
        EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), indexPath);
        // The presented menu loads lazily, so its view is forced before its title and rows are
        // checked.
        presented->view();
        EXPECT_EQ(presented->title(), "Aries");
        EXPECT_EQ(presented->tableView()->numberOfRowsInSection(1), 14);
    }
}

TEST(AriesMenu, OtherRowsChangeNothingAndStaySelected)
{
    ConsoleCapture console;
    // The remaining rows include a missing and a negative section. None of them may present
    // anything or print, and each stays selected.
    for (const NSIndexPath indexPath : {NSIndexPath {0, 2}, NSIndexPath {0, 4}, NSIndexPath {1, 1}, NSIndexPath {1, 10}, NSIndexPath {1, 13},
             NSIndexPath {2, 0}, NSIndexPath {-1, 0}}) {
        const auto menu = loadedAriesMenu();
        menu->tableView()->selectRowAtIndexPath(indexPath);
        EXPECT_EQ(menu->presentedViewController(), nullptr);
        EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), indexPath);
    }
    EXPECT_TRUE(console.lines().empty());
}

TEST(AriesMenu, APresentedMenuPresentsAgain)
{
    const auto menu = loadedAriesMenu();
    // The second menu's view is loaded before selecting in it, so its table has rows to select.
    menu->tableView()->selectRowAtIndexPath({0, 0});
    const auto second = presentedMenuOf(*menu);
    second->view();

    second->tableView()->selectRowAtIndexPath({1, 0});

    const auto third = presentedMenuOf(*second);
    ASSERT_NE(third, nullptr);
    // Presenting from the second menu must leave the first menu's presentation unchanged.
    EXPECT_EQ(presentedMenuOf(*menu), second);
}

TEST(AriesMenu, MadeInCodeItHasNoOutletsAndLoadsLikeTheStoryboardOne)
{
    // Built with init, with no storyboard outlets, the menu must still report both sections
    // through its table view.
    const auto menu = std::make_shared<AriesTableViewController>()->init();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<UITableViewController>(menu)->tableView()->numberOfSections(), 2);
}

TEST(EmptyMenus, AnswerNoSectionsAndNoRows)
{
    // The twelve menus other than Aries, each expected to have no content.
    const std::vector<std::string> names {"FeauredTableViewController", "TaurusTableViewController", "GeminiTableViewController",
        "CancerTableViewController", "LeoTableViewController", "VirgoTableViewController", "LibraTableViewController",
        "ScorpioTableViewController", "SagittariusTableViewController", "CapricornTableViewController", "AquariusTableViewController",
        "PiscesTableViewController"};
    const auto foreign = std::make_shared<UITableView>();
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // The second argument gives scene attributes; the title set there must come through
        // unchanged.
        const auto menu = screenByName<UITableViewController>(name, {{"title", "Scene title"}});
        ASSERT_NE(menu, nullptr);
        ConsoleCapture console;
        const auto table = menu->tableView();

        EXPECT_EQ(menu->numberOfSectionsInTableView(table), 0);
        // A foreign table also gets zero sections, so the answer does not depend on the table
        // passed in.
        EXPECT_EQ(menu->numberOfSectionsInTableView(foreign), 0);
        for (const NSInteger section : {0, 5, -1}) {
            EXPECT_EQ(menu->tableViewNumberOfRowsInSection(table, section), 0);
        }
        EXPECT_EQ(table->numberOfSections(), 0);
        EXPECT_EQ(menu->title(), "Scene title");
        EXPECT_TRUE(console.lines().empty());
    }
}

TEST(PlainScreens, AreKnownByNameAndDoNothingOfTheirOwn)
{
    // The same fifteen plain screens listed in the storyboard tests.
    const std::vector<std::string> names {"AriesDailyViewController", "TaurusDailyViewController", "GeminiDailyViewController",
        "CancerDailyViewController", "LeoDailyViewController", "VirgoDailyViewController", "LibraDailyViewController",
        "ScorpioDailyViewController", "SagittariusDailyViewController", "CapricornDailyViewController", "AquariusDailyViewController",
        "PiscesDailyViewController", "AquariusViewController", "CapricornViewController", "PiscesViewController"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto screen = screenByName<UIViewController>(name, {{"title", "Daily"}});
        ASSERT_NE(screen, nullptr);
        ConsoleCapture console;
        screen->view();
        // A memory warning must leave the view loaded and print nothing.
        screen->didReceiveMemoryWarning();
        EXPECT_TRUE(screen->isViewLoaded());
        EXPECT_EQ(screen->title(), "Daily");
        EXPECT_TRUE(console.lines().empty());

        // With an empty JSON array instead of an attribute object, screenByName returns null for
        // the same name.
        EXPECT_EQ(screenByName<UIViewController>(name, nlohmann::json::array()), nullptr);
    }
}

}
