#pragma once

#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class WKNavigation : public NSObject {};

class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;
};

// One thing a web view was asked to show.
struct WKWebViewHTMLLoad {
    std::string html;
    std::optional<NSURL> baseURL;
    bool operator==(const WKWebViewHTMLLoad&) const = default;
};
using WKWebViewLoad = std::variant<NSURLRequest, WKWebViewHTMLLoad>;

// The model of a web view: it records every load it is asked for and hands each to the
// engine that the display attaches; without an engine the loads are only recorded.
class WKWebView : public UIView {
public:
    using Engine = std::function<void(const WKWebViewLoad&)>;

    std::shared_ptr<WKNavigation> loadRequest(const NSURLRequest& request);
    std::shared_ptr<WKNavigation> loadHTMLStringBaseURL(std::string html, std::optional<NSURL> baseURL);

    const std::vector<WKWebViewLoad>& loads() const { return loads_; }
    const WKWebViewLoad* lastLoad() const { return loads_.empty() ? nullptr : &loads_.back(); }

    std::shared_ptr<WKNavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    void setNavigationDelegate(const std::shared_ptr<WKNavigationDelegate>& delegate) { navigationDelegate_ = delegate; }

    // The engine receives the current page at once and every later load.
    void attachEngine(Engine engine);

private:
    std::shared_ptr<WKNavigation> record(WKWebViewLoad load);

    std::vector<WKWebViewLoad> loads_;
    std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
    Engine engine_;
};
