#pragma once

#include "display/GObjectRef.h"
#include "display/SignalConnection.h"

#include <gtk/gtk.h>

#include <optional>
#include <vector>

typedef struct _WebKitNetworkSession WebKitNetworkSession;

// The WebKit views behind every web view. They share one web process and one session that keeps
// nothing on disk. A view goes back to the pool when its screen goes and the next screen takes
// it: WebKit's web process does not give back all a page took, so a page made and dropped per
// reading would make it grow with every reading opened. The pool is warmed once the window has
// painted its first frame, so that the first reading finds the web process running.
class WebViewPool {
public:
    static WebViewPool& shared();

    WebViewPool(const WebViewPool&) = delete;
    WebViewPool& operator=(const WebViewPool&) = delete;

    // Makes the first view and its web process once the window's first frame is painted.
    void warmUpAfterFirstFrame(GtkWidget* window);
    // An engine view without a parent, showing nothing yet.
    GObjectRef<GtkWidget> take();
    // A view that its screen no longer shows; it must have no parent.
    void giveBack(GObjectRef<GtkWidget> view);

private:
    WebViewPool() = default;

    void scheduleWarmUp();
    void warmUp();
    GObjectRef<GtkWidget> newView();

    GObjectRef<WebKitNetworkSession> session_;
    // Every later view is made related to this one, which puts it into the same web process.
    GObjectRef<GtkWidget> firstView_;
    std::vector<GObjectRef<GtkWidget>> idle_;
    std::optional<SignalConnection> firstFramePainted_;
    guint warmUpSource_ = 0;
};
