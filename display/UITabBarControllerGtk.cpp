/*
 * Shows a tab bar controller's tabs as pages of an Adwaita view stack, with a switcher bar beneath
 * it. build() makes one empty page per model tab and records the tabs it made them for. showTab()
 * creates a tab's screen the first time that tab is shown and puts it into its page. sync()
 * rebuilds only when the model's tab list changes, then reselects and syncs the screens made so
 * far. A choice in the switcher goes back into the model's selected index through tabChosen(), and
 * syncing_ keeps switches made by showTab() from going back the same way.
 */
#include "display/UITabBarControllerGtk.h"

#include "display/UIWindowGtk.h"
#include "platform/uikit/UITabBarController.h"

#include <adwaita.h>

#include <string>

namespace {
std::string pageName(std::size_t index)
{
    // Names are "tab" plus the zero-based index, so tabChosen() can find the index again by
    // comparing names.
    return "tab" + std::to_string(index);
}

std::string tabTitle(const UIViewController& tab, std::size_t index)
{
    // The tab bar item's title comes first, then the controller's title, then a one-based
    // fallback: index 0 gives "Tab 1".
    if (tab.tabBarItemTitle()) {
        return *tab.tabBarItemTitle();
    }
    return tab.title().value_or("Tab " + std::to_string(index + 1));
}
}

UITabBarControllerGtk::UITabBarControllerGtk(std::shared_ptr<UITabBarController> tabBar, UIWindowGtk& window)
    : ScreenGtk(tabBar, window)
    , tabBar_(std::move(tabBar))
{
    setWidget(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    build();
}

void UITabBarControllerGtk::build()
{
    // Dropped first, so visible-child changes on the old stack no longer reach tabChosen() while
    // the widgets are torn down.
    switched_.reset();
    while (auto* child = gtk_widget_get_first_child(widget())) {
        gtk_box_remove(GTK_BOX(widget()), child);
    }
    // screens_ and pages_ stay parallel to shownTabs_ by index; each screen slot starts null and
    // showTab() fills it.
    screens_.clear();
    pages_.clear();
    shownTabs_ = tabBar_->viewControllers();
    stack_ = adw_view_stack_new();
    gtk_widget_set_vexpand(stack_, TRUE);
    for (std::size_t index = 0; index < shownTabs_.size(); ++index) {
        auto* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        const auto& icon = shownTabs_[index]->tabBarItemImageName();
        adw_view_stack_add_titled_with_icon(ADW_VIEW_STACK(stack_), page, pageName(index).c_str(), tabTitle(*shownTabs_[index], index).c_str(),
            icon ? icon->c_str() : "view-grid-symbolic");
        pages_.push_back(page);
        screens_.push_back(nullptr);
    }
    auto* bar = adw_view_switcher_bar_new();
    adw_view_switcher_bar_set_stack(ADW_VIEW_SWITCHER_BAR(bar), ADW_VIEW_STACK(stack_));
    adw_view_switcher_bar_set_reveal(ADW_VIEW_SWITCHER_BAR(bar), TRUE);
    gtk_box_append(GTK_BOX(widget()), stack_);
    gtk_box_append(GTK_BOX(widget()), bar);
    // The signal is connected only after the first showTab(), so the initial selection is not
    // written back into the model.
    showTab(tabBar_->selectedIndex());
    switched_.emplace(stack_, "notify::visible-child", [this] { tabChosen(); });
}

void UITabBarControllerGtk::tabChosen()
{
    // Set while showTab() changes the visible child itself; without this, that change would be
    // reported back as a user's choice.
    if (syncing_) {
        return;
    }
    const char* name = adw_view_stack_get_visible_child_name(ADW_VIEW_STACK(stack_));
    // A null name, when the stack has no visible child, leaves the selection as it was, though
    // modelChanged() still runs.
    for (std::size_t index = 0; name && index < pages_.size(); ++index) {
        if (pageName(index) == name) {
            tabBar_->setSelectedIndex(index);
        }
    }
    window().modelChanged();
}

void UITabBarControllerGtk::showTab(std::size_t index)
{
    // An out-of-range selection, as with no tabs at all, leaves the stack showing what it showed.
    if (index >= pages_.size()) {
        return;
    }
    // The screen is created lazily, so a tab's view is loaded only when the tab is first shown.
    if (!screens_[index]) {
        screens_[index] = ScreenGtk::create(shownTabs_[index], window());
        gtk_box_append(GTK_BOX(pages_[index]), screens_[index]->widget());
        gtk_widget_set_vexpand(screens_[index]->widget(), TRUE);
    }
    syncing_ = true;
    adw_view_stack_set_visible_child(ADW_VIEW_STACK(stack_), pages_[index]);
    syncing_ = false;
}

void UITabBarControllerGtk::sync()
{
    // The vectors compare controller pointers, so any added, removed, reordered or replaced tab
    // rebuilds everything and drops the screens already made.
    if (tabBar_->viewControllers() != shownTabs_) {
        build();
    }
    showTab(tabBar_->selectedIndex());
    // Tabs never shown have no screen yet and are skipped.
    for (const auto& screen : screens_) {
        if (screen) {
            screen->sync();
        }
    }
}

void UITabBarControllerGtk::forEachScreen(const std::function<void(UIViewController&)>& visit) const
{
    // The tab bar controller comes first, then the screens of the tabs made so far; tabs never
    // shown are not visited at all.
    visit(*tabBar_);
    for (const auto& screen : screens_) {
        if (screen) {
            screen->forEachScreen(visit);
        }
    }
}
