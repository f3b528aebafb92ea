/*
 * Fills a table from its data source, either on the first query or on reloadData, keeping each
 * section's header and cells. Every query runs reloadIfNeeded first, so the first question about
 * the table triggers the load. Cells leave the shown sections on a reload or on
 * endDisplayingCellAtIndexPath. They then go into the queue named by their reuse identifier.
 * dequeueReusableCellWithIdentifier hands out a queued cell before it falls back to a registered
 * factory.
 */
#include "platform/uikit/UITableView.h"

#include "platform/foundation/Runtime.h"

#include <algorithm>

namespace {
[[maybe_unused]] const RuntimeClass<UITableView, UIView> tableViewClass("UITableView");
}

UITableView::UITableView(UITableViewStyle style)
    : style_(style)
{
}

std::shared_ptr<UIView> UITableView::initWithCoder(NSCoder& coder)
{
    style_ = coder.decodeString("tableStyle") == "grouped" ? UITableViewStyle::Grouped : UITableViewStyle::Plain;
    return UIView::initWithCoder(coder);
}

void UITableView::registerCellFactoryForReuseIdentifier(CellFactory factory, const std::string& reuseIdentifier)
{
    registeredCells_.insert_or_assign(reuseIdentifier, std::move(factory));
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(std::string_view reuseIdentifier)
{
    // Each queue is first in, first out. A reused cell gets prepareForReuse before it is returned.
    if (const auto queue = reuseQueues_.find(reuseIdentifier); queue != reuseQueues_.end() && !queue->second.empty()) {
        auto cell = std::move(queue->second.front());
        queue->second.pop_front();
        cell->prepareForReuse();
        return cell;
    }
    if (const auto registered = registeredCells_.find(reuseIdentifier); registered != registeredCells_.end()) {
        // The factory receives the map's own key, so the new cell carries the identifier it was
        // registered under.
        return registered->second(registered->first);
    }
    return nullptr;
}

void UITableView::enqueue(std::shared_ptr<UITableViewCell> cell)
{
    // A null cell, or a cell without a reuse identifier, is dropped rather than queued.
    if (cell && cell->reuseIdentifier()) {
        reuseQueues_[*cell->reuseIdentifier()].push_back(std::move(cell));
    }
}

void UITableView::enqueueShownCells()
{
    for (auto& section : sections_) {
        for (auto& cell : section.cells) {
            enqueue(std::move(cell));
        }
    }
    sections_.clear();
}

void UITableView::reloadData()
{
    // Shown cells are queued before the data source is asked, so the data source's dequeue calls
    // during this reload can take them back.
    enqueueShownCells();
    // Set before the data source is asked, so table queries made from inside it do not start
    // another reload. Such queries see empty sections until the new ones are stored.
    loaded_ = true;
    const auto source = dataSource();
    if (!source) {
        return;
    }
    const auto self = sharedAs<UITableView>();
    // Negative counts from the data source are clamped to zero; for example, -2 sections gives an
    // empty table.
    const auto sectionCount = std::max<NSInteger>(0, source->numberOfSectionsInTableView(self));
    std::vector<Section> sections(static_cast<std::size_t>(sectionCount));
    for (NSInteger section = 0; section < sectionCount; ++section) {
        auto& shown = sections[static_cast<std::size_t>(section)];
        shown.header = source->tableViewTitleForHeaderInSection(self, section);
        const auto rows = std::max<NSInteger>(0, source->tableViewNumberOfRowsInSection(self, section));
        for (NSInteger row = 0; row < rows; ++row) {
            // A null cell from the data source is stored as it is, and is later read back as none.
            shown.cells.push_back(source->tableViewCellForRowAtIndexPath(self, {section, row}));
        }
    }
    sections_ = std::move(sections);
}

void UITableView::reloadIfNeeded()
{
    if (!loaded_) {
        reloadData();
    }
}

NSInteger UITableView::numberOfSections()
{
    reloadIfNeeded();
    return static_cast<NSInteger>(sections_.size());
}

NSInteger UITableView::numberOfRowsInSection(NSInteger section)
{
    reloadIfNeeded();
    if (section < 0 || section >= numberOfSections()) {
        return 0;
    }
    return static_cast<NSInteger>(sections_[static_cast<std::size_t>(section)].cells.size());
}

std::optional<std::string> UITableView::headerTitleForSection(NSInteger section)
{
    reloadIfNeeded();
    if (section < 0 || section >= numberOfSections()) {
        return std::nullopt;
    }
    return sections_[static_cast<std::size_t>(section)].header;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath)
{
    // numberOfRowsInSection is 0 for an unknown section, so this check also keeps the section
    // index in range. For example, row 0 of section 5 in a 2-section table gives none.
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section)) {
        return nullptr;
    }
    return sections_[static_cast<std::size_t>(indexPath.section)].cells[static_cast<std::size_t>(indexPath.row)];
}

void UITableView::endDisplayingCellAtIndexPath(const NSIndexPath& indexPath)
{
    if (auto cell = cellForRowAtIndexPath(indexPath)) {
        // The slot stays but is emptied, so later rows keep their indexes and this row reads as
        // none until the next reload.
        sections_[static_cast<std::size_t>(indexPath.section)].cells[static_cast<std::size_t>(indexPath.row)].reset();
        enqueue(std::move(cell));
    }
}

void UITableView::selectRowAtIndexPath(const NSIndexPath& indexPath)
{
    // Recorded before the delegate is told, so the delegate already sees the new selection.
    selectedRow_ = indexPath;
    if (const auto follower = delegate()) {
        follower->tableViewDidSelectRowAtIndexPath(sharedAs<UITableView>(), indexPath);
    }
}

void UITableView::deselectRowAtIndexPathAnimated(const NSIndexPath& indexPath, bool)
{
    // Only the currently selected row is cleared, and the animation flag is ignored.
    if (selectedRow_ == indexPath) {
        selectedRow_.reset();
    }
}
