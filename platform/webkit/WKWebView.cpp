/*
 * Both load methods pass through record, which keeps only the newest load, counts it and hands it
 * to the attached engine. attachEngine replays the kept load at once, so a display that attaches
 * late still gets the current page.
 */
#include "platform/webkit/WKWebView.h"

#include "platform/foundation/Runtime.h"

namespace {
[[maybe_unused]] const RuntimeClass<WKWebView, UIView> webViewClass("WKWebView");
}

std::shared_ptr<WKNavigation> WKWebView::loadRequest(const NSURLRequest& request)
{
    return record(request);
}

std::shared_ptr<WKNavigation> WKWebView::loadHTMLStringBaseURL(std::string html, std::optional<NSURL> baseURL)
{
    return record(WKWebViewHTMLLoad {std::move(html), std::move(baseURL)});
}

std::shared_ptr<WKNavigation> WKWebView::record(WKWebViewLoad load)
{
    currentLoad_ = std::move(load);
    ++loadCount_;
    if (engine_) {
        engine_(*currentLoad_);
    }
    return std::make_shared<WKNavigation>();
}

void WKWebView::attachEngine(Engine engine)
{
    engine_ = std::move(engine);
    if (engine_ && currentLoad_) {
        engine_(*currentLoad_);
    }
}
