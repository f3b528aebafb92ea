/*
 * Registers the reader base with only its WebView outlet, which the page classes inherit. In
 * viewDidLoad each reader loads its own page and names itself by its registered class name in any
 * error line.
 */
#include "reading/PageReaderViewController.h"

#include "platform/foundation/Runtime.h"
#include "reading/PageLoading.h"

namespace {
// Unnamed: the reader family is exactly the 64 page classes, which inherit the outlet.
[[maybe_unused]] const auto readerClass = RuntimeClass<PageReaderViewController, UIViewController>()
    .outlet("WebView", &PageReaderViewController::setWebView);
}

void PageReaderViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    // A reader with no registered name is reported as PageReaderViewController.
    const auto screenName = Runtime::shared().classNameOf(*this).value_or("PageReaderViewController");
    showBundlePage(WebView(), pageName(), screenName, "WebView");
}

std::shared_ptr<UIViewController> PageReaderViewController::initWithNibNameBundle(std::optional<std::string> nibName,
    std::shared_ptr<NSBundle> bundle)
{
    // Both initialisers start with an empty outlet before the base initialiser runs.
    WebView_.reset();
    return UIViewController::initWithNibNameBundle(std::move(nibName), std::move(bundle));
}

std::shared_ptr<UIViewController> PageReaderViewController::initWithCoder(NSCoder& coder)
{
    WebView_.reset();
    return UIViewController::initWithCoder(coder);
}
