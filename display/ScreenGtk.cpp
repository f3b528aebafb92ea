/*
 * Picks the widget class for a model screen and carries a screen's keyboard focus across being
 * covered. create tests from the most specific kind down, so a tab bar or navigation controller is
 * matched before its view is looked at, and anything else ends as a plain screen.
 */
#include "display/ScreenGtk.h"

#include "display/UINavigationControllerGtk.h"
#include "display/UITabBarControllerGtk.h"
#include "display/UITableViewGtk.h"
#include "display/UIViewControllerGtk.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableView.h"

#include <utility>

std::unique_ptr<ScreenGtk> ScreenGtk::create(const std::shared_ptr<UIViewController>& controller, UIWindowGtk& window)
{
    if (auto tabBar = std::dynamic_pointer_cast<UITabBarController>(controller)) {
        return std::make_unique<UITabBarControllerGtk>(std::move(tabBar), window);
    }
    if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller)) {
        return std::make_unique<UINavigationControllerGtk>(std::move(navigation), window);
    }
    if (auto table = std::dynamic_pointer_cast<UITableView>(controller->view())) {
        return std::make_unique<UITableViewGtk>(controller, std::move(table), window);
    }
    return std::make_unique<UIViewControllerGtk>(controller, window);
}

void ScreenGtk::rememberFocus()
{
    auto* root = gtk_widget_get_root(widget());
    auto* focus = root ? gtk_root_get_focus(root) : nullptr;
    // Only a focus inside this screen is kept, and the strong reference keeps that widget alive
    // even if it leaves the tree meanwhile.
    focusOnReturn_ = focus && gtk_widget_is_ancestor(focus, widget()) ? GObjectRef<GtkWidget>::retain(focus) : GObjectRef<GtkWidget>();
}

void ScreenGtk::restoreFocus()
{
    auto focus = std::exchange(focusOnReturn_, {});
    // The ancestor check skips a control that was moved out of the screen meanwhile; the stored
    // reference is cleared either way.
    if (focus && gtk_widget_is_ancestor(focus.get(), widget())) {
        gtk_widget_grab_focus(focus.get());
    }
}
