#pragma once

#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIView.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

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

// The model of a web view: it keeps the page it was last asked to load (not the whole history,
// which would grow with every calculation) and hands each load to the engine that the display
// attaches; without an engine the load is only kept.
class WKWebView : public UIView {
public:
    using Engine = std::function<void(const WKWebViewLoad&)>;

    std::shared_ptr<WKNavigation> loadRequest(const NSURLRequest& request);
    std::shared_ptr<WKNavigation> loadHTMLStringBaseURL(std::string html, std::optional<NSURL> baseURL);

    const WKWebViewLoad* lastLoad() const { return currentLoad_ ? &*currentLoad_ : nullptr; }
    // How many loads it was asked for.
    std::size_t loadCount() const { return loadCount_; }

    std::shared_ptr<WKNavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    void setNavigationDelegate(const std::shared_ptr<WKNavigationDelegate>& delegate) { navigationDelegate_ = delegate; }

    // The engine receives the current page at once and every later load.
    void attachEngine(Engine engine);

private:
    std::shared_ptr<WKNavigation> record(WKWebViewLoad load);

    std::optional<WKWebViewLoad> currentLoad_;
    std::size_t loadCount_ = 0;
    std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
    Engine engine_;
};
