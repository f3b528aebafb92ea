/*
 * Implements the display driver on top of one depth-first walk of the shown widgets, starting at
 * window(). Each shown* finder is just a predicate passed to findShown, so all of them share the
 * same visiting order. Input goes to the X server through xdotool, with window-relative points
 * shifted by the surface transform and aimed at the window's X id. Every wait, including settle
 * and the screenshot pause, goes through waitUntil, which keeps turning GLib's default main
 * context.
 */
#include "e2e/DisplayDriver.h"
#include "support/CommandOutput.h"

#include <gtest/gtest.h>
// After gtest: X11's headers define None.
#include <gdk/x11/gdkx.h>

#include <cstdlib>
#include <optional>
#include <sstream>

namespace DisplayDriver {
namespace {

bool isShown(GtkWidget* widget)
{
    // Both checks are needed, so a widget whose parent marks it as not child-visible counts as
    // hidden even while it is mapped.
    return gtk_widget_get_mapped(widget) && gtk_widget_get_child_visible(widget);
}

// Depth first, last child first: overlays (sheets) come before what they cover.
void visitShown(GtkWidget* widget, const std::function<bool(GtkWidget*)>& visit, bool& stop)
{
    // Checking stop first means nothing is visited after a match, and a hidden widget hides its
    // whole subtree.
    if (stop || !isShown(widget)) {
        return;
    }
    if (visit(widget)) {
        stop = true;
        return;
    }
    // The loop also checks stop, so siblings after a match are never walked.
    for (auto* child = gtk_widget_get_last_child(widget); child && !stop; child = gtk_widget_get_prev_sibling(child)) {
        visitShown(child, visit, stop);
    }
}

// Returns the first match in visiting order, or null when nothing shown matches.
GtkWidget* findShown(const std::function<bool(GtkWidget*)>& matches)
{
    GtkWidget* found = nullptr;
    bool stop = false;
    visitShown(GTK_WIDGET(window()), [&](GtkWidget* widget) {
        if (matches(widget)) {
            found = widget;
            return true;
        }
        return false;
    }, stop);
    return found;
}

std::filesystem::path screenshotFolder()
{
    // Resolved through /proc/self/exe, so the folder sits beside the test binary whatever the
    // working directory is.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "e2e-screenshots";
}

unsigned long windowXid()
{
    // The X11 window id of the window's surface, which xdotool uses to aim its input.
    return gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window())));
}
}

GtkWindow* window()
{
    auto* application = GTK_APPLICATION(g_application_get_default());
    // The active window is preferred; otherwise the first of the application's windows is used,
    // and null is returned when there is none.
    if (auto* active = gtk_application_get_active_window(application)) {
        return active;
    }
    auto* windows = gtk_application_get_windows(application);
    return windows ? GTK_WINDOW(windows->data) : nullptr;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // The deadline is checked only after the condition fails, so the condition is evaluated at
        // least once, even with a zero timeout.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // The iteration does not block; when nothing was dispatched, a 2 ms sleep keeps the loop
        // from spinning.
        if (!g_main_context_iteration(nullptr, FALSE)) {
            g_usleep(2000);
        }
    }
    return true;
}

void settle(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    // The timeout is duration plus one second, so the time condition ends the wait rather than the
    // timeout. For example, settle(600ms) waits 600 ms with a timeout of 1600 ms.
    waitUntil([end] { return std::chrono::steady_clock::now() > end; }, duration + 1s);
}

GtkWidget* shownButton(const std::string& label)
{
    return findShown([&](GtkWidget* widget) {
        if (!GTK_IS_BUTTON(widget)) {
            return false;
        }
        // A button without a text label yields null here and is skipped.
        const char* shown = gtk_button_get_label(GTK_BUTTON(widget));
        return shown && label == shown;
    });
}

GtkWidget* shownRow(const std::string& title)
{
    return findShown([&](GtkWidget* widget) {
        return ADW_IS_PREFERENCES_ROW(widget) && title == adw_preferences_row_get_title(ADW_PREFERENCES_ROW(widget));
    });
}

GtkWidget* shownEntry(const std::string& placeholder)
{
    return findShown([&](GtkWidget* widget) {
        if (!GTK_IS_ENTRY(widget)) {
            return false;
        }
        const char* shown = gtk_entry_get_placeholder_text(GTK_ENTRY(widget));
        return shown && placeholder == shown;
    });
}

GtkWidget* shownLabel(const std::string& text)
{
    return findShown([&](GtkWidget* widget) { return GTK_IS_LABEL(widget) && text == gtk_label_get_text(GTK_LABEL(widget)); });
}

WebKitWebView* shownWebView()
{
    return WEBKIT_WEB_VIEW(findShown([](GtkWidget* widget) { return WEBKIT_IS_WEB_VIEW(widget); }));
}

GtkWidget* shownBackButton()
{
    // The back button is recognised only by its "Back" tooltip, and g_strcmp0 treats a missing
    // tooltip as no match.
    return findShown([](GtkWidget* widget) { return GTK_IS_BUTTON(widget) && g_strcmp0(gtk_widget_get_tooltip_text(widget), "Back") == 0; });
}

bool sheetShown()
{
    return shownSheet() != nullptr;
}

GtkWidget* shownSheet()
{
    return findShown([](GtkWidget* widget) { return gtk_widget_has_css_class(widget, "sheet"); });
}

GtkWidget* focusedWidget()
{
    return gtk_root_get_focus(GTK_ROOT(window()));
}

std::vector<std::string> shownTitles()
{
    std::vector<std::string> titles;
    // The callback always returns false, so the whole shown tree is walked and titles are
    // collected in visiting order.
    findShown([&](GtkWidget* widget) {
        if (ADW_IS_WINDOW_TITLE(widget)) {
            titles.emplace_back(adw_window_title_get_title(ADW_WINDOW_TITLE(widget)));
        }
        return false;
    });
    return titles;
}

bool titleShown(const std::string& title)
{
    const auto titles = shownTitles();
    // Only the first title is compared, which is the topmost sheet's when a sheet is shown.
    return !titles.empty() && titles.front() == title;
}

std::vector<std::string> tabTitles()
{
    std::vector<std::string> titles;
    auto* bar = findShown([](GtkWidget* widget) { return ADW_IS_VIEW_SWITCHER_BAR(widget); });
    if (!bar) {
        return titles;
    }
    // The titles come from the stack's pages in page order, not from the switcher's buttons.
    auto* stack = adw_view_switcher_bar_get_stack(ADW_VIEW_SWITCHER_BAR(bar));
    auto* pages = G_LIST_MODEL(adw_view_stack_get_pages(stack));
    for (guint index = 0; index < g_list_model_get_n_items(pages); ++index) {
        auto* page = ADW_VIEW_STACK_PAGE(g_list_model_get_item(pages, index));
        titles.emplace_back(adw_view_stack_page_get_title(page));
        // g_list_model_get_item and adw_view_stack_get_pages both return new references, so each
        // is released here.
        g_object_unref(page);
    }
    g_object_unref(pages);
    return titles;
}

void activate(GtkWidget* widget)
{
    // A fatal assertion inside a void helper returns only from the helper; the caller goes on
    // unless it checks HasFatalFailure.
    ASSERT_NE(widget, nullptr);
    gtk_widget_activate(widget);
}

void click(GtkWidget* widget, int button)
{
    ASSERT_NE(widget, nullptr);
    graphene_point_t middle;
    // Half the widget's width and height, in the widget's own coordinates.
    const graphene_point_t corner = GRAPHENE_POINT_INIT(gtk_widget_get_width(widget) / 2.0f, gtk_widget_get_height(widget) / 2.0f);
    // Converts that point to window coordinates, and fails when the widget cannot be placed
    // relative to the window.
    ASSERT_TRUE(gtk_widget_compute_point(widget, GTK_WIDGET(window()), &corner, &middle));
    double surfaceX = 0;
    double surfaceY = 0;
    // The surface transform is the window's offset inside its X window. For example, a middle
    // point at (60, 80) with a transform of (24, 24) is sent as 84 104.
    gtk_native_get_surface_transform(GTK_NATIVE(window()), &surfaceX, &surfaceY);
    std::ostringstream command;
    // Without --sync, which waits for the pointer to move and so hangs when it is there already;
    // the server delivers the move before the click all the same.
    command << "xdotool mousemove --window " << windowXid() << " " << static_cast<int>(middle.x + surfaceX) << " "
            << static_cast<int>(middle.y + surfaceY) << " click " << button;
    ASSERT_EQ(std::system(command.str().c_str()), 0);
}

void pressKey(const std::string& key)
{
    // --window sends the key to this window's X id rather than to whichever window has focus.
    ASSERT_EQ(std::system(("xdotool key --window " + std::to_string(windowXid()) + " " + key).c_str()), 0);
}

void resizeWindow(int width, int height)
{
    // The X window also holds the shadow that GTK draws around its window.
    auto* surface = gtk_native_get_surface(GTK_NATIVE(window()));
    // For example, a 438x892 surface around a 390x844 window gives a shadow of 48 each way, so a
    // request for 390x500 sends 438 548.
    const int shadowWidth = gdk_surface_get_width(surface) - gtk_widget_get_width(GTK_WIDGET(window()));
    const int shadowHeight = gdk_surface_get_height(surface) - gtk_widget_get_height(GTK_WIDGET(window()));
    const auto size = std::to_string(width + shadowWidth) + " " + std::to_string(height + shadowHeight);
    ASSERT_EQ(std::system(("xdotool windowsize " + std::to_string(windowXid()) + " " + size).c_str()), 0);
    // The size is read back from GTK's allocation, which changes only after the X configure event
    // has been handled in the main loop.
    ASSERT_TRUE(waitUntil([&] { return gtk_widget_get_width(GTK_WIDGET(window())) == width && gtk_widget_get_height(GTK_WIDGET(window())) == height; }))
        << "the window stayed " << gtk_widget_get_width(GTK_WIDGET(window())) << "x" << gtk_widget_get_height(GTK_WIDGET(window()));
    settle();
}

void typeText(const std::string& text)
{
    // Keystrokes are 20 ms apart and go to the focused window.
    ASSERT_EQ(std::system(("xdotool type --delay 20 '" + text + "'").c_str()), 0);
}

bool waitForPage(WebKitWebView* view, const std::string& uriEnding)
{
    return waitUntil([&] {
        const char* uri = webkit_web_view_get_uri(view);
        // The page counts as loaded only when the URI has the ending and loading has finished, so
        // the ending alone is not enough while loading is still in progress.
        return uri && std::string_view(uri).ends_with(uriEnding) && !webkit_web_view_is_loading(view);
    });
}

std::string pageText(WebKitWebView* view)
{
    std::optional<std::string> text;
    // The script runs asynchronously; its callback fills the optional that the wait below watches.
    webkit_web_view_evaluate_javascript(view, "document.body.innerText", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer answer) {
            auto& text = *static_cast<std::optional<std::string>*>(answer);
            GError* error = nullptr;
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
                char* string = jsc_value_to_string(value);
                text = string;
                g_free(string);
                g_object_unref(value);
            } else {
                // A failure comes back as text, so assertions on the page print WebKit's error
                // message.
                text = std::string("JavaScript failed: ") + error->message;
                g_error_free(error);
            }
        },
        &text);
    waitUntil([&] { return text.has_value(); });
    // An empty string is returned when the script did not answer within waitUntil's default
    // timeout.
    return text.value_or("");
}

std::filesystem::path screenshot(const std::string& name)
{
    settle();
    std::filesystem::create_directories(screenshotFolder());
    const auto path = screenshotFolder() / (name + ".png");
    const int width = gtk_widget_get_width(GTK_WIDGET(window()));
    const int height = gtk_widget_get_height(GTK_WIDGET(window()));
    // Crops a region of the window's size from the root window's top-left corner.
    const auto crop = std::to_string(width) + "x" + std::to_string(height) + "+0+0";
    EXPECT_EQ(std::system(("import -window root -crop " + crop + " '" + path.string() + "'").c_str()), 0);
    const auto colours = commandOutput("identify -format %k '" + path.string() + "'");
    // identify's %k is the number of distinct colours, so an image with 16 or fewer counts as
    // blank.
    EXPECT_GT(std::atoi(colours.c_str()), 16) << path << " looks blank";
    return path;
}

void returnToStart()
{
    // At most four sheets are dismissed with Escape, each followed by a settle.
    for (int sheets = 0; sheets < 4 && sheetShown(); ++sheets) {
        pressKey("Escape");
        settle();
    }
    auto* bar = findShown([](GtkWidget* widget) { return ADW_IS_VIEW_SWITCHER_BAR(widget); });
    ASSERT_NE(bar, nullptr);
    // "tab0" is the name of the first tab's page in the stack.
    adw_view_stack_set_visible_child_name(adw_view_switcher_bar_get_stack(ADW_VIEW_SWITCHER_BAR(bar)), "tab0");
    settle(100ms);
    // Keeps going back until no back button is shown, which is the first screen of that tab.
    while (GtkWidget* back = shownBackButton()) {
        activate(back);
        settle();
    }
}

}
