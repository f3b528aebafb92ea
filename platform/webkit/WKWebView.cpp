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
    loads_.push_back(std::move(load));
    if (engine_) {
        engine_(loads_.back());
    }
    return std::make_shared<WKNavigation>();
}

void WKWebView::attachEngine(Engine engine)
{
    engine_ = std::move(engine);
    if (engine_ && !loads_.empty()) {
        engine_(loads_.back());
    }
}
