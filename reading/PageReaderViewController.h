#pragma once

#include "platform/uikit/UIViewController.h"
#include "platform/webkit/WKWebView.h"

#include <memory>
#include <string_view>

// A screen that shows one page of the bundle in the web view of its outlet WebView.
// Each reader class names its page; the storyboard connects the outlet.
class PageReaderViewController : public UIViewController, public WKNavigationDelegate {
public:
    std::shared_ptr<WKWebView> WebView() const { return WebView_.lock(); }
    void setWebView(const std::shared_ptr<WKWebView>& webView) { WebView_ = webView; }

    void viewDidLoad() override;
    std::shared_ptr<UIViewController> initWithNibNameBundle(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle) override;
    std::shared_ptr<UIViewController> initWithCoder(NSCoder& coder) override;

    virtual std::string_view pageName() const = 0;

private:
    std::weak_ptr<WKWebView> WebView_;
};
