#include "display/WebViewPool.h"

#include <webkit/webkit.h>

#include <string_view>

namespace {
// Views kept for screens to come; more are only made while more web views are shown at once.
constexpr std::size_t idleViewsKept = 2;

bool isLocal(std::string_view uri)
{
    return uri.starts_with("file:") || uri.starts_with("about:");
}

// Pages are local. A view's history holds the pages of the screens that used it before, so
// going back or forward in it is refused too.
gboolean refuseRemoteNavigation(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool historyStep = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
    if (uri && isLocal(uri) && !historyStep) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

void showNothing(GtkWidget* view)
{
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
}
}

WebViewPool& WebViewPool::shared()
{
    static WebViewPool pool;
    return pool;
}

void WebViewPool::warmUpAfterFirstFrame(GtkWidget* window)
{
    auto* clock = gtk_widget_get_frame_clock(window);
    if (!clock) {
        scheduleWarmUp();
        return;
    }
    firstFramePainted_.emplace(clock, "after-paint", [this] { scheduleWarmUp(); });
}

// After the frame, not inside its paint: making the first view loads WebKit's context and
// starts its processes.
void WebViewPool::scheduleWarmUp()
{
    if (warmUpSource_ || firstView_) {
        return;
    }
    warmUpSource_ = g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer self) -> gboolean {
            static_cast<WebViewPool*>(self)->warmUp();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void WebViewPool::warmUp()
{
    warmUpSource_ = 0;
    firstFramePainted_.reset();
    if (firstView_) {
        return;
    }
    auto view = newView();
    showNothing(view.get());
    idle_.push_back(std::move(view));
}

GObjectRef<GtkWidget> WebViewPool::take()
{
    if (idle_.empty()) {
        return newView();
    }
    auto view = std::move(idle_.back());
    idle_.pop_back();
    return view;
}

void WebViewPool::giveBack(GObjectRef<GtkWidget> view)
{
    if (idle_.size() >= idleViewsKept && view.get() != firstView_.get()) {
        return;
    }
    webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view.get()));
    showNothing(view.get());
    idle_.push_back(std::move(view));
}

GObjectRef<GtkWidget> WebViewPool::newView()
{
    GtkWidget* view = nullptr;
    if (firstView_) {
        view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", firstView_.get(), nullptr));
    } else {
        // Local pages need no cache; without one, a page left is not kept for going back to it.
        webkit_web_context_set_cache_model(webkit_web_context_get_default(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        session_ = GObjectRef<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
        view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session_.get(), nullptr));
        // Reading pages need no GPU; drawing them in software starts faster and takes less memory.
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        firstView_ = GObjectRef<GtkWidget>::retain(view);
    }
    gtk_widget_set_hexpand(view, TRUE);
    gtk_widget_set_vexpand(view, TRUE);
    g_signal_connect(view, "decide-policy", G_CALLBACK(refuseRemoteNavigation), nullptr);
    return GObjectRef<GtkWidget>::retain(view);
}
