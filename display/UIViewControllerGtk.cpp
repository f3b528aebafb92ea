/*
 * Lays out a plain view controller's subviews as widgets. build() makes one element per subview
 * whose kind has a widget and lets fillColumn() group them in a clamped column; without a web view
 * the column scrolls, with one the column sits above the web view. sync() rebuilds only when the
 * subview list changes, then syncs each element. A click gesture on the page passes each release
 * to the view's tap recognisers.
 */
#include "display/UIViewControllerGtk.h"

#include "display/UIWindowGtk.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIViewController.h"

#include <adwaita.h>

namespace {
// Maximum width in pixels of the column.
constexpr int columnWidth = 560;

GtkWidget* newColumn()
{
    auto* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_add_css_class(column, "screen-column");
    return column;
}

GtkWidget* clamped(GtkWidget* child)
{
    auto* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), columnWidth);
    adw_clamp_set_child(ADW_CLAMP(clamp), child);
    return clamp;
}

// Puts each element into the column: rows that follow each other share one boxed list, and
// action buttons that follow each other share one line.
void fillColumn(GtkWidget* column, const std::vector<std::unique_ptr<UIViewGtk>>& elements, bool withWebView)
{
    // Each holds the group being filled; an element of any other kind closes it, so row, row,
    // button, row gives a list, a button line, then a second list.
    GtkWidget* list = nullptr;
    GtkWidget* buttonLine = nullptr;
    for (const auto& element : elements) {
        // Elements that fill the screen are left out here; build() appends the web view itself
        // below the column.
        if (element->fillsScreen()) {
            continue;
        }
        if (element->isListRow()) {
            if (!list) {
                list = gtk_list_box_new();
                gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
                gtk_widget_add_css_class(list, "boxed-list");
                gtk_box_append(GTK_BOX(column), list);
            }
            gtk_list_box_append(GTK_LIST_BOX(list), element->widget());
            buttonLine = nullptr;
            continue;
        }
        list = nullptr;
        // List rows were handled above, so only other buttons share a line, each given equal
        // width.
        if (GTK_IS_BUTTON(element->widget())) {
            if (!buttonLine) {
                buttonLine = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
                gtk_box_set_homogeneous(GTK_BOX(buttonLine), TRUE);
                gtk_box_append(GTK_BOX(column), buttonLine);
            }
            gtk_box_append(GTK_BOX(buttonLine), element->widget());
            continue;
        }
        buttonLine = nullptr;
        gtk_box_append(GTK_BOX(column), element->widget());
    }
    if (withWebView) {
        // A class for the stylesheet, set when the column sits above a web view.
        gtk_widget_add_css_class(column, "above-web-view");
    }
}
}

UIViewControllerGtk::UIViewControllerGtk(std::shared_ptr<UIViewController> controller, UIWindowGtk& window)
    : ScreenGtk(std::move(controller), window)
    , view_(this->controller()->view())
{
    auto* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_add_css_class(page, "screen");
    setWidget(page);
    auto* tap = gtk_gesture_click_new();
    gtk_widget_add_controller(page, GTK_EVENT_CONTROLLER(tap));
    tap_ = GObjectRef<GtkEventController>::retain(GTK_EVENT_CONTROLLER(tap));
    tapReleased_.emplace(tap, "released", [this] { tapped(); });
    build();
}

void UIViewControllerGtk::build()
{
    while (auto* child = gtk_widget_get_first_child(widget())) {
        gtk_box_remove(GTK_BOX(widget()), child);
    }
    elements_.clear();
    // A screen without a view gets no elements.
    shownSubviews_ = view_ ? view_->subviews() : std::vector<std::shared_ptr<UIView>> {};
    for (const auto& subview : shownSubviews_) {
        // Subviews without a widget are left out of elements_ but stay in shownSubviews_, so
        // sync() still compares the whole list.
        if (auto element = UIViewGtk::create(subview, window())) {
            elements_.push_back(std::move(element));
        }
    }
    const UIViewGtk* webView = nullptr;
    for (const auto& element : elements_) {
        // Only the first element that fills the screen is placed; any further one goes neither
        // into the column nor below it.
        if (element->fillsScreen() && !webView) {
            webView = element.get();
        }
    }
    auto* column = newColumn();
    fillColumn(column, elements_, webView != nullptr);
    // The column is empty when the screen holds only a web view, and is then left out.
    const bool hasColumn = gtk_widget_get_first_child(column) != nullptr;
    if (webView) {
        if (hasColumn) {
            gtk_box_append(GTK_BOX(widget()), clamped(column));
        }
        gtk_box_append(GTK_BOX(widget()), webView->widget());
        return;
    }
    auto* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), clamped(column));
    gtk_box_append(GTK_BOX(widget()), scroller);
}

void UIViewControllerGtk::sync()
{
    // The vectors compare view pointers, so a new, removed or reordered subview rebuilds
    // everything, while changes within a subview go to the elements' own sync().
    if (view_ && view_->subviews() != shownSubviews_) {
        build();
    }
    for (const auto& element : elements_) {
        element->sync();
    }
}

void UIViewControllerGtk::tapped()
{
    if (!view_) {
        return;
    }
    // A copy, so recognisers that change the list while they run do not disturb the loop.
    const auto recognizers = view_->gestureRecognizers();
    for (const auto& recognizer : recognizers) {
        // Only tap recognisers take the click; any other kind is ignored.
        if (std::dynamic_pointer_cast<UITapGestureRecognizer>(recognizer)) {
            recognizer->recognize();
        }
    }
    // The window syncs after every click, whether or not a recogniser ran.
    window().modelChanged();
}
