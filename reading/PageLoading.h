#pragma once

#include "platform/webkit/WKWebView.h"

#include <memory>
#include <string>
#include <string_view>

// Asks the web view to load <pageName>.html of the main bundle through a file URL request
// with the default cache policy and timeout. When the web view or the page is missing it
// loads nothing and writes one line naming the screen and the missing piece: a missing web view
// on the console, a page missing from the bundle on stderr.
void showBundlePage(const std::shared_ptr<WKWebView>& webView, std::string_view pageName, std::string_view screenName,
    std::string_view outletName);
