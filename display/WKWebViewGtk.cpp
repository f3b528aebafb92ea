#include "display/WKWebViewGtk.h"

#include "display/DisplayTiming.h"

#include <webkit/webkit.h>

#include <string_view>
#include <vector>

namespace {
bool isLocal(std::string_view uri)
{
    return uri.starts_with("file:") || uri.starts_with("about:");
}

gboolean refuseRemoteNavigation(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && isLocal(uri)) {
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

// Every page shares one web process and one session that keeps nothing on disk.
WebKitWebView* newEngineView()
{
    static GObjectRef<WebKitNetworkSession> session = GObjectRef<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
    static GObjectRef<GtkWidget> relatedView;
    GtkWidget* view = nullptr;
    if (relatedView) {
        view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relatedView.get(), nullptr));
    } else {
        view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session.get(), nullptr));
        // Reading pages need no GPU; drawing them in software starts faster and takes less memory.
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        relatedView = GObjectRef<GtkWidget>::retain(view);
    }
    return WEBKIT_WEB_VIEW(view);
}
}

WKWebViewGtk::WKWebViewGtk(std::shared_ptr<WKWebView> webView, UIWindowGtk& window)
    : UIViewGtk(window)
    , webView_(std::move(webView))
{
    auto* view = newEngineView();
    gtk_widget_set_hexpand(GTK_WIDGET(view), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(view), TRUE);
    g_signal_connect(view, "decide-policy", G_CALLBACK(refuseRemoteNavigation), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(withoutBrowserNavigation), nullptr);
    leaveOnTab(GTK_WIDGET(view));
    setWidget(GTK_WIDGET(view), webView_);
    if (DisplayTiming::enabled()) {
        markPaintedWhenLoaded();
    }
    webView_->attachEngine([this](const WKWebViewLoad& load) { this->load(load); });
}

WKWebViewGtk::~WKWebViewGtk()
{
    webView_->attachEngine(nullptr);
}

WebKitWebView* WKWebViewGtk::engineView() const
{
    return WEBKIT_WEB_VIEW(widget());
}

void WKWebViewGtk::load(const WKWebViewLoad& load)
{
    if (const auto* request = std::get_if<NSURLRequest>(&load)) {
        webkit_web_view_load_uri(engineView(), request->URL().absoluteString().c_str());
    } else {
        const auto& html = std::get<WKWebViewHTMLLoad>(load);
        const auto base = html.baseURL ? html.baseURL->absoluteString() : std::string();
        webkit_web_view_load_html(engineView(), html.html.c_str(), html.baseURL ? base.c_str() : nullptr);
    }
}

// For the benchmark: the first frame painted after a page has loaded.
void WKWebViewGtk::markPaintedWhenLoaded()
{
    loadChanged_.emplace(engineView(), "load-changed", [this] {
        auto* clock = gtk_widget_get_frame_clock(widget());
        if (webkit_web_view_is_loading(engineView()) || !clock) {
            return;
        }
        const char* uri = webkit_web_view_get_uri(engineView());
        paintMark_ = std::string("page painted ") + (uri ? uri : "");
        if (!painted_) {
            painted_.emplace(clock, "after-paint", [this] {
                if (!paintMark_.empty()) {
                    DisplayTiming::mark(std::exchange(paintMark_, {}));
                }
            });
        }
        gtk_widget_queue_draw(widget());
    });
}
