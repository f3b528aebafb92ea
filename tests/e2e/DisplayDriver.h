#pragma once

#include <adwaita.h>
#include <webkit/webkit.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Drives the running application through its widgets, as a person would: it finds what is shown,
// activates it, types and clicks through real X input (xdotool) and takes screenshots. Every wait
// turns GLib's main loop, so the application goes on running meanwhile.
namespace DisplayDriver {

using namespace std::chrono_literals;

GtkWindow* window();

// Turns the main loop until the condition holds or the timeout passes; answers whether it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s);
// Turns the main loop for a while (animations end, frames get painted).
void settle(std::chrono::milliseconds duration = 600ms);

// Shown widgets, the topmost sheet's first.
GtkWidget* shownButton(const std::string& label);
GtkWidget* shownRow(const std::string& title);
GtkWidget* shownEntry(const std::string& placeholder);
GtkWidget* shownLabel(const std::string& text);
WebKitWebView* shownWebView();
GtkWidget* shownBackButton();
bool sheetShown();
// The topmost sheet's card, or none.
GtkWidget* shownSheet();
// The widget with the keyboard focus in the window, or none.
GtkWidget* focusedWidget();
// The titles of every header bar shown, the topmost sheet's first.
std::vector<std::string> shownTitles();
bool titleShown(const std::string& title);
// The titles of the tab bar's tabs.
std::vector<std::string> tabTitles();

void activate(GtkWidget* widget);
// A real click on the middle of the widget (button 8 is the mouse's back button).
void click(GtkWidget* widget, int button = 1);
// Keys as xdotool names them: "Tab", "shift+Tab", "alt+Left".
void pressKey(const std::string& key);
// Resizes the window through the X server, as a window manager does, and waits for the new size.
void resizeWindow(int width, int height);
void typeText(const std::string& text);

// Waits until the web view has loaded a page whose URI ends so; then its text as WebKit has it.
bool waitForPage(WebKitWebView* view, const std::string& uriEnding);
std::string pageText(WebKitWebView* view);

// The whole screen as a PNG beside the test build (e2e-screenshots/<name>.png); fails the test
// when it is blank.
std::filesystem::path screenshot(const std::string& name);

// Back to the first tab's first screen with no sheet.
void returnToStart();

}
