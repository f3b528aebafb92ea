/*
 * Runs end-to-end tests against the live window through DisplayDriver, using real X input,
 * keyboard focus checks, WebKit page text and screenshots. Each test starts from the first tab's
 * first screen through the fixture. The tests cover launch and tab switching, a reading loaded in
 * WebKit, a presented menu sheet, the Seven Cycles form, a reading's context menu, keyboard and
 * mouse-button navigation, and a sheet's layout across window sizes. The context-menu test records
 * what WebKit offered in a file-level optional filled by a signal handler.
 */
#include "e2e/DisplayDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace DisplayDriver;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Waits until the window is mapped and the tab bar has pages, then resets the navigation
        // left by the previous test.
        ASSERT_TRUE(waitUntil([] { return window() && gtk_widget_get_mapped(GTK_WIDGET(window())) && !tabTitles().empty(); }));
        returnToStart();
    }
};

TEST_F(WindowTest, LaunchShowsTheMainTabsAndARealClickChangesTab)
{
    // These checks confirm that the sign-in screen has already been replaced by the main tabs when
    // the test starts.
    EXPECT_STREQ(gtk_window_get_title(window()), "Astro Vane");
    EXPECT_THAT(tabTitles(), ElementsAre("Signs", "Chinese Zodiac", "Featured", "Seven Cycles"));
    EXPECT_THAT(shownTitles(), testing::Not(testing::Contains("Sign In")));
    EXPECT_TRUE(titleShown("Signs"));
    screenshot("launch-signs");

    // This is a real pointer click on the tab's label, not activate, so it exercises the
    // hit-testing path.
    click(shownLabel("Chinese Zodiac"));
    ASSERT_TRUE(waitUntil([] { return titleShown("Chinese Zodiac"); }));
    EXPECT_NE(shownRow("The Rooster"), nullptr);
    screenshot("chinese-zodiac");
}

TEST_F(WindowTest, AriesReadingLoadsInWebKitAndBackReturnsToAries)
{
    activate(shownRow("Aries"));
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries"); }));
    screenshot("aries");

    activate(shownRow("2016"));
    // Both checks are needed, because the title can change before the web view appears.
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries 2016") && shownWebView(); }));
    auto* page = shownWebView();
    ASSERT_TRUE(waitForPage(page, "/2016-aries.html"));
    EXPECT_THAT(pageText(page), HasSubstr("Jupiter spends the first eight months of the year in Virgo"));
    screenshot("aries-2016");

    activate(shownBackButton());
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries") && !shownWebView(); }));
    // The Aries list is back, with its monthly rows.
    EXPECT_NE(shownRow("October 2016"), nullptr);
}

TEST_F(WindowTest, AriesMenuPresentsANewMenuThatEscapeDismisses)
{
    activate(shownRow("Aries"));
    ASSERT_TRUE(waitUntil([] { return shownRow("Aries Menu") != nullptr; }));
    activate(shownRow("Aries Menu"));
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries") && shownRow("Aries for 2017") != nullptr; }));
    screenshot("aries-menu");

    activate(shownRow("Aries Daily"));
    // The reading opens as a sheet while the header below still shows Aries.
    ASSERT_TRUE(waitUntil(sheetShown));
    EXPECT_TRUE(titleShown("Aries"));
    EXPECT_NE(shownButton("Close"), nullptr);
    screenshot("aries-menu-presented");

    pressKey("Escape");
    ASSERT_TRUE(waitUntil([] { return !sheetShown(); }));
    EXPECT_TRUE(titleShown("Aries"));
    EXPECT_EQ(shownButton("Close"), nullptr);
}

TEST_F(WindowTest, SevenCyclesCalculatesShowsErrorsRefreshesAndATapEndsEditing)
{
    click(shownLabel("Seven Cycles"));
    ASSERT_TRUE(waitUntil([] { return titleShown("Seven Cycles") && shownWebView() && shownEntry("Month"); }));
    auto* page = shownWebView();
    ASSERT_TRUE(waitForPage(page, "/about7Cycles.html"));

    click(shownEntry("Month"));
    typeText("3");
    click(shownEntry("Day"));
    typeText("15");
    // xdotool's keystrokes arrive asynchronously, so the test waits for the entry to hold "15"
    // before calculating.
    ASSERT_TRUE(waitUntil([] { return std::string(gtk_editable_get_text(GTK_EDITABLE(shownEntry("Day")))) == "15"; }));
    activate(shownButton("Calculate"));
    ASSERT_TRUE(waitUntil([&] { return pageText(page).find("Starts at Tuesday, March 15, 2016") != std::string::npos; }));
    screenshot("seven-cycles-result");

    // Month is emptied directly rather than by typing, so the next Calculate is expected to show
    // the error text.
    gtk_editable_set_text(GTK_EDITABLE(shownEntry("Month")), "");
    activate(shownButton("Calculate"));
    ASSERT_TRUE(waitUntil([&] { return pageText(page).find("Error!") != std::string::npos; }));
    screenshot("seven-cycles-error");

    // Refresh reloads the about page, which no longer contains the error.
    activate(shownButton("Refresh"));
    ASSERT_TRUE(waitForPage(page, "/about7Cycles.html"));
    EXPECT_THAT(pageText(page), testing::Not(HasSubstr("Error!")));
    screenshot("seven-cycles-about");

    auto* month = shownEntry("Month");
    click(month);
    ASSERT_TRUE(waitUntil([&] {
        auto* focus = gtk_root_get_focus(GTK_ROOT(window()));
        return focus && gtk_widget_is_ancestor(focus, month);
    }));
    // Clicking plain text outside the entry must remove focus from it; either no focus or focus
    // elsewhere passes.
    click(shownLabel("Your year falls into seven planetary cycles, counted from your birthday."));
    ASSERT_TRUE(waitUntil([&] {
        auto* focus = gtk_root_get_focus(GTK_ROOT(window()));
        return !focus || (focus != month && !gtk_widget_is_ancestor(focus, month));
    }));
}

// What a reading's context menu offered, noted by a handler after the application's own; the
// menu is then not shown.
std::optional<std::vector<WebKitContextMenuAction>> offeredMenu;

gboolean noteContextMenu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer)
{
    // The vector is reset to empty on each menu, so only the latest menu's actions are kept.
    offeredMenu.emplace();
    for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
        offeredMenu->push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
    }
    // Returning TRUE marks the menu as handled, so WebKit does not pop it up.
    return TRUE;
}

bool offersBrowserNavigation()
{
    // Returns false when no menu has been recorded at all.
    return offeredMenu && std::ranges::any_of(*offeredMenu, [](WebKitContextMenuAction action) {
        return action == WEBKIT_CONTEXT_MENU_ACTION_GO_BACK || action == WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD
            || action == WEBKIT_CONTEXT_MENU_ACTION_STOP || action == WEBKIT_CONTEXT_MENU_ACTION_RELOAD;
    });
}

TEST_F(WindowTest, AReadingsContextMenuCopiesASelectionAndOffersNoBrowserNavigation)
{
    activate(shownRow("Aries"));
    ASSERT_TRUE(waitUntil([] { return shownRow("2016") != nullptr; }));
    activate(shownRow("2016"));
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries 2016") && shownWebView(); }));
    auto* page = shownWebView();
    ASSERT_TRUE(waitForPage(page, "/2016-aries.html"));
    offeredMenu.reset();
    // The handler is connected after the page has loaded, so it runs after any handlers the
    // application already connected.
    const auto noting = g_signal_connect(page, "context-menu", G_CALLBACK(noteContextMenu), nullptr);

    // Without a selection, WebKit's menu would be Back, Forward and Reload: none is left.
    click(GTK_WIDGET(page), 3);
    // The fixed pause gives the right-click time to reach WebKit and emit context-menu.
    settle(1500ms);
    EXPECT_FALSE(offersBrowserNavigation());

    bool selected = false;
    webkit_web_view_evaluate_javascript(page, "window.getSelection().selectAllChildren(document.body)", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer done) {
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
                g_object_unref(value);
            }
            *static_cast<bool*>(done) = true;
        },
        &selected);
    ASSERT_TRUE(waitUntil([&] { return selected; }));
    // Cleared again, so only the menu shown for the selection is checked.
    offeredMenu.reset();
    click(GTK_WIDGET(page), 3);
    const bool offered = waitUntil([] { return offeredMenu.has_value(); });
    // Disconnected before the assertions, so a fatal failure cannot leave the handler attached for
    // later tests.
    g_signal_handler_disconnect(page, noting);
    ASSERT_TRUE(offered);
    EXPECT_THAT(*offeredMenu, testing::Contains(WEBKIT_CONTEXT_MENU_ACTION_COPY));
    EXPECT_FALSE(offersBrowserNavigation());
}

bool isFocused(GtkWidget* widget)
{
    auto* focus = focusedWidget();
    // Focus inside the widget also counts, such as the web view's inner child; a null widget or no
    // focus gives false.
    return widget && focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

TEST_F(WindowTest, KeyboardLeavesAReadingAndGoingBackFocusesTheRowThatLedThere)
{
    // Neither row is the first of its list, where a focus that is merely reset would land.
    auto* taurus = shownRow("Taurus");
    gtk_widget_grab_focus(taurus);
    pressKey("Return");
    ASSERT_TRUE(waitUntil([] { return titleShown("Taurus") && shownRow("October 2016"); }));
    auto* october = shownRow("October 2016");
    gtk_widget_grab_focus(october);
    pressKey("Return");
    // The title joins the sign and the month, which shows the month reading was reached from
    // Taurus.
    ASSERT_TRUE(waitUntil([] { return titleShown("Taurus · October 2016") && shownWebView(); }));
    auto* page = GTK_WIDGET(shownWebView());
    ASSERT_TRUE(waitForPage(WEBKIT_WEB_VIEW(page), "/2016-taurus-october.html"));

    click(page);
    ASSERT_TRUE(waitUntil([&] { return isFocused(page); }));
    pressKey("shift+Tab");
    ASSERT_TRUE(waitUntil([] { return isFocused(shownBackButton()); })) << "Shift+Tab stayed in the page";

    // Back to the page without a second click on the same spot, which would be a double click.
    gtk_widget_grab_focus(page);
    ASSERT_TRUE(waitUntil([&] { return isFocused(page); }));
    pressKey("Tab");
    // Tab must leave the page and reach the view switcher bar instead of cycling inside WebKit.
    ASSERT_TRUE(waitUntil([] { return focusedWidget() && gtk_widget_get_ancestor(focusedWidget(), ADW_TYPE_VIEW_SWITCHER_BAR); }))
        << "Tab stayed in the page";
    // Up to eight more Tab presses are allowed to cycle focus round to the back button.
    for (int presses = 0; presses < 8 && !isFocused(shownBackButton()); ++presses) {
        pressKey("Tab");
        settle(100ms);
    }
    EXPECT_TRUE(isFocused(shownBackButton())) << "Tab never came round to the back button";
    screenshot("taurus-october-back-focused");

    gtk_widget_grab_focus(page);
    ASSERT_TRUE(waitUntil([&] { return isFocused(page); }));
    // alt+Left goes back, and focus must return to the row that opened the reading.
    pressKey("alt+Left");
    ASSERT_TRUE(waitUntil([] { return titleShown("Taurus") && !shownWebView(); }));
    EXPECT_TRUE(waitUntil([&] { return isFocused(october); }));

    // Button 8 is the mouse's back button, which goes back from Taurus to Signs and restores focus
    // to the Taurus row.
    click(shownRow("November 2016"), 8);
    ASSERT_TRUE(waitUntil([] { return titleShown("Signs"); })) << "the mouse's back button did not go back";
    EXPECT_TRUE(waitUntil([&] { return isFocused(taurus); }));
}

bool showsWindowCloseButton(GtkWidget* widget)
{
    if (!gtk_widget_get_mapped(widget)) {
        return false;
    }
    // Only window controls that actually show a button count; empty ones do not.
    if (GTK_IS_WINDOW_CONTROLS(widget) && !gtk_window_controls_get_empty(GTK_WINDOW_CONTROLS(widget))) {
        return true;
    }
    // The search descends only through mapped widgets, because the check at the top stops at any
    // unmapped one.
    for (auto* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (showsWindowCloseButton(child)) {
            return true;
        }
    }
    return false;
}

TEST_F(WindowTest, ASheetFollowsTheWindowSizeAndKeepsItsCloseButtonOnScreen)
{
    activate(shownRow("Aries"));
    ASSERT_TRUE(waitUntil([] { return shownRow("Aries Menu") != nullptr; }));
    activate(shownRow("Aries Menu"));
    ASSERT_TRUE(waitUntil([] { return shownRow("Aries for 2017") != nullptr; }));
    activate(shownRow("Aries Daily"));
    ASSERT_TRUE(waitUntil(sheetShown));

    // At 390x500 the sheet must still fit its Close button inside the content area.
    resizeWindow(390, 500);
    auto* content = adw_application_window_get_content(ADW_APPLICATION_WINDOW(window()));
    const auto within = [content](GtkWidget* widget) {
        graphene_rect_t bounds;
        EXPECT_TRUE(gtk_widget_compute_bounds(widget, content, &bounds));
        return bounds;
    };
    auto* close = shownButton("Close");
    ASSERT_NE(close, nullptr);
    const auto closeBounds = within(close);
    EXPECT_GE(closeBounds.origin.x, 0);
    EXPECT_GE(closeBounds.origin.y, 0);
    EXPECT_LE(closeBounds.origin.x + closeBounds.size.width, gtk_widget_get_width(content));
    EXPECT_LE(closeBounds.origin.y + closeBounds.size.height, gtk_widget_get_height(content));
    // The sheet must carry its own window controls, because it covers the header bar's.
    EXPECT_TRUE(showsWindowCloseButton(shownSheet())) << "the window cannot be closed while the sheet is open";
    screenshot("sheet-390x500");

    resizeWindow(390, 844);
    const auto sheet = within(shownSheet());
    EXPECT_NEAR(sheet.origin.x, 0, 1);
    EXPECT_NEAR(sheet.size.width, gtk_widget_get_width(content), 1);
    // At 390x844 the sheet must span the full width, sit on the bottom edge and start within 40
    // pixels of the top.
    EXPECT_NEAR(sheet.origin.y + sheet.size.height, gtk_widget_get_height(content), 1);
    EXPECT_LT(sheet.origin.y, 40) << "the sheet did not grow with the window";
    screenshot("sheet-390x844");

    pressKey("Escape");
    ASSERT_TRUE(waitUntil([] { return !sheetShown(); }));
}

}
