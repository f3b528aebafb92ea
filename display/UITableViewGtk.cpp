/*
 * Shows a table view as Adwaita preferences groups in a clamped column that scrolls vertically.
 * modelSections() takes a snapshot of the data source's section headers and row texts. build()
 * turns the snapshot held in shown_ into widgets. sync() rebuilds only when a fresh snapshot
 * differs, so an unchanged table keeps its widgets. Activating a row selects its index path in the
 * model and asks the window to sync.
 */
#include "display/UITableViewGtk.h"

#include "display/Markup.h"
#include "display/UIWindowGtk.h"
#include "platform/uikit/UITableView.h"

#include <adwaita.h>

UITableViewGtk::UITableViewGtk(std::shared_ptr<UIViewController> controller, std::shared_ptr<UITableView> table, UIWindowGtk& window)
    : ScreenGtk(std::move(controller), window)
    , table_(std::move(table))
{
    // Retained because build() empties and refills this same box each time the table changes.
    column_ = GObjectRef<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 24));
    gtk_widget_add_css_class(column_.get(), "screen-column");
    auto* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), 560);
    adw_clamp_set_child(ADW_CLAMP(clamp), column_.get());
    auto* scroller = gtk_scrolled_window_new();
    // No horizontal scrolling; a vertical scrollbar appears only when the rows overflow.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), clamp);
    setWidget(scroller);
    shown_ = modelSections();
    build();
}

std::vector<UITableViewGtk::Section> UITableViewGtk::modelSections() const
{
    std::vector<Section> sections;
    // Every cell is asked for again on each sync, so the work grows with the number of rows.
    for (NSInteger section = 0; section < table_->numberOfSections(); ++section) {
        Section shown {table_->headerTitleForSection(section), {}};
        for (NSInteger row = 0; row < table_->numberOfRowsInSection(section); ++row) {
            const auto cell = table_->cellForRowAtIndexPath({section, row});
            // A missing cell, a missing label or a label without text still gives a row, titled
            // with an empty string.
            const auto label = cell ? cell->textLabel() : nullptr;
            shown.rows.push_back(label ? label->text().value_or("") : "");
        }
        sections.push_back(std::move(shown));
    }
    return sections;
}

void UITableViewGtk::build()
{
    // The old handlers go before the rows they are connected to are removed.
    rowActivations_.clear();
    while (auto* child = gtk_widget_get_first_child(column_.get())) {
        gtk_box_remove(GTK_BOX(column_.get()), child);
    }
    bool anyRow = false;
    for (std::size_t section = 0; section < shown_.size(); ++section) {
        auto* group = adw_preferences_group_new();
        // A section without a header gets a group with no title.
        if (const auto& header = shown_[section].header) {
            adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(group), escapedMarkup(*header).c_str());
        }
        for (std::size_t row = 0; row < shown_[section].rows.size(); ++row) {
            auto* item = adw_action_row_new();
            // Titles go through escapedMarkup because Adwaita reads row and group titles as
            // markup.
            adw_preferences_row_set_title(ADW_PREFERENCES_ROW(item), escapedMarkup(shown_[section].rows[row]).c_str());
            gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(item), TRUE);
            // Captured by value, so each row's handler selects its own section and row; a rebuild
            // replaces all handlers together with the rows.
            const NSIndexPath indexPath {static_cast<NSInteger>(section), static_cast<NSInteger>(row)};
            rowActivations_.push_back(std::make_unique<SignalConnection>(item, "activated", [this, indexPath] {
                table_->selectRowAtIndexPath(indexPath);
                window().modelChanged();
            }));
            adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), item);
            anyRow = true;
        }
        gtk_box_append(GTK_BOX(column_.get()), group);
    }
    // The status page shows only when no section has any rows; sections whose headers have no rows
    // still leave their empty groups above it.
    if (!anyRow) {
        auto* empty = adw_status_page_new();
        adw_status_page_set_icon_name(ADW_STATUS_PAGE(empty), "view-list-symbolic");
        adw_status_page_set_title(ADW_STATUS_PAGE(empty), "Nothing Here Yet");
        gtk_box_append(GTK_BOX(column_.get()), empty);
    }
}

void UITableViewGtk::sync()
{
    auto sections = modelSections();
    // Section's defaulted comparison checks the header and every row text, so a change to any of
    // them rebuilds the table.
    if (sections != shown_) {
        shown_ = std::move(sections);
        build();
    }
}
