/*
 * Shows a model web view through a WebKit view borrowed from WebViewPool and wrapped in a box that
 * becomes this view's widget. The model gets a callback that sends each load it asks for to the
 * engine, either a URL request or HTML text. The destructor takes that callback back, removes the
 * engine from its box and returns it to the pool. When display timing is on, a mark is recorded
 * for the first frame painted after each finished load.
 */
#include "display/WKWebViewGtk.h"

#include "display/DisplayTiming.h"
#include "display/WebViewPool.h"

#include <webkit/webkit.h>

WKWebViewGtk::WKWebViewGtk(std::shared_ptr<WKWebView> webView, UIWindowGtk& window)
    : UIViewGtk(window)
    , webView_(std::move(webView))
    , engine_(WebViewPool::shared().take())
{
    // The engine view sits in a holder of its own, so that it can leave for the pool again.
    auto* holder = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_hexpand(holder, TRUE);
    gtk_widget_set_vexpand(holder, TRUE);
    gtk_box_append(GTK_BOX(holder), engine_.get());
    setWidget(holder, webView_);
    if (DisplayTiming::enabled()) {
        markPaintedWhenLoaded();
    }
    webView_->attachEngine([this](const WKWebViewLoad& load) { this->load(load); });
}

WKWebViewGtk::~WKWebViewGtk()
{
    // The model is detached first, so that no later load reaches this object or an engine already
    // handed on to another screen.
    webView_->attachEngine(nullptr);
    loadChanged_.reset();
    painted_.reset();
    // The pool takes back only views without a parent, so the engine leaves its holder before
    // giveBack.
    gtk_box_remove(GTK_BOX(widget()), engine_.get());
    WebViewPool::shared().giveBack(std::move(engine_));
}

WebKitWebView* WKWebViewGtk::engineView() const
{
    return WEBKIT_WEB_VIEW(engine_.get());
}

void WKWebViewGtk::load(const WKWebViewLoad& load)
{
    if (const auto* request = std::get_if<NSURLRequest>(&load)) {
        webkit_web_view_load_uri(engineView(), request->URL().absoluteString().c_str());
    } else {
        const auto& html = std::get<WKWebViewHTMLLoad>(load);
        const auto base = html.baseURL ? html.baseURL->absoluteString() : std::string();
        // base outlives the call. With no base URL, WebKit gets null rather than a pointer to an
        // unused string.
        webkit_web_view_load_html(engineView(), html.html.c_str(), html.baseURL ? base.c_str() : nullptr);
    }
}

// For the benchmark: the first frame painted after a page has loaded.
void WKWebViewGtk::markPaintedWhenLoaded()
{
    loadChanged_.emplace(engineView(), "load-changed", [this] {
        auto* clock = gtk_widget_get_frame_clock(engine_.get());
        // Only a finished load on a view that has a frame clock counts. The mark is named after
        // the page's URI. A single after-paint handler serves every later load. The queued draw
        // makes a frame paint even when nothing else changed.
        if (webkit_web_view_is_loading(engineView()) || !clock) {
            return;
        }
        const char* uri = webkit_web_view_get_uri(engineView());
        paintMark_ = std::string("page painted ") + (uri ? uri : "");
        if (!painted_) {
            painted_.emplace(clock, "after-paint", [this] {
                if (!paintMark_.empty()) {
                    // Emptying the mark means two paints after one load give one mark.
                    DisplayTiming::mark(std::exchange(paintMark_, {}));
                }
            });
        }
        gtk_widget_queue_draw(engine_.get());
    });
}
