/*
 * Loading is tried in a fixed order, web view first and then the page file, and the first missing
 * piece decides the outcome. showBundlePage turns each failure into one logged line that names the
 * screen.
 */
#include "reading/PageLoading.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"

namespace {
enum class PageLoadOutcome { Loaded, NoWebView, PageNotInBundle };

PageLoadOutcome loadBundlePage(const std::shared_ptr<WKWebView>& webView, std::string_view pageName)
{
    if (!webView) {
        return PageLoadOutcome::NoWebView;
    }
    // Looks for <pageName>.html in the main bundle; for example, 2016-leo gives 2016-leo.html. No
    // path means the page is absent, and nothing is requested.
    const auto path = NSBundle::mainBundle()->pathForResourceOfType(pageName, "html");
    if (!path) {
        return PageLoadOutcome::PageNotInBundle;
    }
    webView->loadRequest(NSURLRequest(NSURL::fileURLWithPath(*path)));
    return PageLoadOutcome::Loaded;
}
}

void showBundlePage(const std::shared_ptr<WKWebView>& webView, std::string_view pageName, std::string_view screenName,
    std::string_view outletName)
{
    const auto screen = std::string(screenName);
    switch (loadBundlePage(webView, pageName)) {
    case PageLoadOutcome::Loaded:
        break;
    case PageLoadOutcome::NoWebView:
        // Both failure messages go through Console::logError, and in both cases nothing is loaded.
        Console::logError(screen + ": no web view in the outlet " + std::string(outletName) + ", nothing loaded");
        break;
    case PageLoadOutcome::PageNotInBundle:
        Console::logError(screen + ": the page " + std::string(pageName) + ".html is not in the bundle, nothing loaded");
        break;
    }
}
