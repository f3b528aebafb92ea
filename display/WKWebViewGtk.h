#pragma once

#include "display/SignalConnection.h"
#include "display/UIViewGtk.h"
#include "platform/webkit/WKWebView.h"

#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

// A web view of the model shown by WebKitGTK: the view is the model's engine, so it shows the
// page the model was asked for before it attached and every later one. Pages are local: a
// navigation to anything but a file or about: URL is refused. Its WebKit view comes from the
// pool and goes back to it with the web view.
class WKWebViewGtk : public UIViewGtk {
public:
    WKWebViewGtk(std::shared_ptr<WKWebView> webView, UIWindowGtk& window);
    ~WKWebViewGtk() override;

    bool fillsScreen() const override { return true; }

private:
    WebKitWebView* engineView() const;
    void load(const WKWebViewLoad& load);
    void markPaintedWhenLoaded();

    std::shared_ptr<WKWebView> webView_;
    GObjectRef<GtkWidget> engine_;
    std::optional<SignalConnection> loadChanged_;
    std::optional<SignalConnection> painted_;
    std::string paintMark_;
};
