/*
 * Builds a two-section menu from a fixed table of headers and row titles, made once on first use.
 * Every data-source method reads that table through sectionAt and rowText, which turn an
 * out-of-range section or row into a null result instead of indexing. Selecting one of three rows
 * presents a fresh Aries menu inside its own navigation controller.
 */
#include "reading/AriesTableViewController.h"

#include "platform/foundation/Runtime.h"
#include "platform/uikit/UINavigationController.h"

#include <array>
#include <string_view>
#include <vector>

namespace {
[[maybe_unused]] const RuntimeClass<AriesTableViewController, UITableViewController> ariesMenuClass("Astro_Vane.AriesTableViewController");

struct MenuSection {
    std::string_view header;
    std::vector<std::string_view> rows;
};

// The table is a function-local static, so it is built on the first call. Its string_views refer
// to literals and stay valid for the whole program.
const std::array<MenuSection, 2>& menuSections()
{
    static const std::array<MenuSection, 2> sections {{
        {"Aries 2016", {"Aries Daily", "Aries for October", "Aries for November", "Aries for December", "Aries for 2016"}},
        {"Aries 2017",
            {"Aries Daily", "Aries for January", "Aries for February", "Aries for March", "Aries for April", "Aries for May",
                "Aries for June", "Aries for July", "Aries for August", "Aries for September", "Aries for October",
                "Aries for November", "Aries for December", "Aries for 2017"}},
    }};
    return sections;
}

const MenuSection* sectionAt(NSInteger section)
{
    const auto& sections = menuSections();
    // A negative or too large section gives null: with two sections, both 2 and -1 return nullptr.
    if (section < 0 || section >= static_cast<NSInteger>(sections.size())) {
        return nullptr;
    }
    return &sections[static_cast<std::size_t>(section)];
}

std::optional<std::string_view> rowText(const NSIndexPath& indexPath)
{
    const auto* section = sectionAt(indexPath.section);
    // Section 0 holds five rows, so row 5 there gives no text; section 1 holds fourteen.
    if (!section || indexPath.row < 0 || indexPath.row >= static_cast<NSInteger>(section->rows.size())) {
        return std::nullopt;
    }
    return section->rows[static_cast<std::size_t>(indexPath.row)];
}

bool opensNewMenu(const NSIndexPath& indexPath)
{
    // True only for three rows: section 0 rows 0 and 1 (Aries Daily, Aries for October) and
    // section 1 row 0 (Aries Daily).
    return (indexPath.section == 0 && (indexPath.row == 0 || indexPath.row == 1)) || (indexPath.section == 1 && indexPath.row == 0);
}
}

const std::string& cellIdentifier()
{
    static const std::string identifier = "cellIdentifier";
    return identifier;
}

void AriesTableViewController::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    setTitle("Aries");
    // Registering the cell class under the shared identifier lets
    // dequeueReusableCellWithIdentifier hand back cells of that class.
    tableView()->registerClassForCellReuseIdentifier<UITableViewCell>(cellIdentifier());
}

NSInteger AriesTableViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&)
{
    return static_cast<NSInteger>(menuSections().size());
}

NSInteger AriesTableViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<UITableView>&, NSInteger section)
{
    const auto* found = sectionAt(section);
    return found ? static_cast<NSInteger>(found->rows.size()) : 0;
}

std::optional<std::string> AriesTableViewController::tableViewTitleForHeaderInSection(const std::shared_ptr<UITableView>&, NSInteger section)
{
    const auto* found = sectionAt(section);
    return found ? std::optional<std::string>(found->header) : std::nullopt;
}

std::shared_ptr<UITableViewCell> AriesTableViewController::tableViewCellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
    const NSIndexPath& indexPath)
{
    auto cell = tableView->dequeueReusableCellWithIdentifier(cellIdentifier());
    if (!cell) {
        return std::make_shared<UITableViewCell>()->init();
    }
    const auto text = rowText(indexPath);
    // The text is set only when the row exists and the cell has a label; otherwise the label is
    // left as it was.
    if (const auto label = cell->textLabel(); text && label) {
        label->setText(std::string(*text));
    }
    return cell;
}

void AriesTableViewController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& indexPath)
{
    if (!opensNewMenu(indexPath)) {
        return;
    }
    // Each selection builds a new controller and presents it modally and animated, with no
    // completion, over the current screen.
    const auto menu = std::make_shared<AriesTableViewController>()->init();
    const auto navigation = std::make_shared<UINavigationController>()->initWithRootViewController(menu);
    presentViewControllerAnimatedCompletion(navigation, true, nullptr);
}
