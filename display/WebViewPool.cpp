#include "display/WebViewPool.h"

#include <webkit/webkit.h>

#include <string_view>
#include <vector>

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

bool isBrowserNavigation(WebKitContextMenuAction action)
{
    return action == WEBKIT_CONTEXT_MENU_ACTION_GO_BACK || action == WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD
        || action == WEBKIT_CONTEXT_MENU_ACTION_STOP || action == WEBKIT_CONTEXT_MENU_ACTION_RELOAD;
}

// A page of the application is no browser tab: its menu keeps what acts on the page (copying a
// selection) and loses going back, forward, stopping and reloading. With nothing left, no menu.
gboolean withoutBrowserNavigation(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer)
{
    std::vector<WebKitContextMenuItem*> dropped;
    bool separatorAllowed = false;
    for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
        const bool separator = webkit_context_menu_item_is_separator(item);
        if (isBrowserNavigation(webkit_context_menu_item_get_stock_action(item)) || (separator && !separatorAllowed)) {
            dropped.push_back(item);
            continue;
        }
        separatorAllowed = !separator;
    }
    for (auto* item : dropped) {
        webkit_context_menu_remove(menu, item);
    }
    const guint count = webkit_context_menu_get_n_items(menu);
    if (count > 0 && webkit_context_menu_item_is_separator(webkit_context_menu_get_item_at_position(menu, count - 1))) {
        webkit_context_menu_remove(menu, webkit_context_menu_last(menu));
    }
    return webkit_context_menu_get_n_items(menu) == 0;
}

// Moves the focus out of the page. WebKit keeps a focusable child of its own inside the view,
// which a move from the view, or back from it, would stop at: the move goes on past both.
gboolean focusBeyond(GtkWidget* view, GVariant*, gpointer direction)
{
    for (int moves = 0; moves < 3; ++moves) {
        g_signal_emit_by_name(view, "move-focus", static_cast<GtkDirectionType>(GPOINTER_TO_INT(direction)));
        auto* focus = gtk_root_get_focus(gtk_widget_get_root(view));
        if (!focus || (focus != view && !gtk_widget_is_ancestor(focus, view))) {
            break;
        }
    }
    return TRUE;
}

// WebKit keeps Tab inside the page, which has nothing to focus: Tab and Shift+Tab move on to the
// window's other controls, as GTK's own bindings do.
void leaveOnTab(GtkWidget* view)
{
    auto* keys = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    const auto bind = [keys](guint key, GdkModifierType modifiers, GtkDirectionType direction) {
        gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(keys),
            gtk_shortcut_new(gtk_keyval_trigger_new(key, modifiers), gtk_callback_action_new(focusBeyond, GINT_TO_POINTER(direction), nullptr)));
    };
    for (const guint key : {GDK_KEY_Tab, GDK_KEY_KP_Tab}) {
        bind(key, GdkModifierType {}, GTK_DIR_TAB_FORWARD);
        bind(key, GDK_SHIFT_MASK, GTK_DIR_TAB_BACKWARD);
    }
    gtk_widget_add_controller(view, keys);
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
    g_signal_connect(view, "context-menu", G_CALLBACK(withoutBrowserNavigation), nullptr);
    leaveOnTab(view);
    return GObjectRef<GtkWidget>::retain(view);
}
