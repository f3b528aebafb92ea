/*
 * Picks the GTK element for a view by its model type and keeps that element's CSS in step with the
 * view's layer border and corners. create() tries the kinds in a fixed order. setWidget() records
 * the widget and a weak reference to the view. sync() builds the CSS from the layer and reloads a
 * provider for this widget only when the text changed.
 */
#include "display/UIViewGtk.h"

#include "display/UIButtonGtk.h"
#include "display/UILabelGtk.h"
#include "display/UITextFieldGtk.h"
#include "display/WKWebViewGtk.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {
// GTK CSS for a layer: its border and its corners; empty for a layer without either.
std::string layerCss(const CALayer& layer, const char* node)
{
    // A layer with neither a border nor rounded corners gives an empty string; border width 2 and
    // radius 8 on node "entry" give "entry { border: 2px solid rgba(...); border-radius: 8px; }".
    if (layer.borderWidth() <= 0 && layer.cornerRadius() <= 0) {
        return {};
    }
    std::ostringstream css;
    css << node << " {";
    if (layer.borderWidth() > 0) {
        // A layer with a border but no color falls back to a default-constructed color.
        const auto color = layer.borderColor().value_or(CGColorRef {});
        // Clamps a 0 to 1 channel and scales it to 0 to 255, rounding: 0.5 gives 127.5, which
        // rounds to 128.
        const auto channel = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
        // Alpha stays a fraction from 0 to 1, as CSS rgba takes it.
        css << " border: " << layer.borderWidth() << "px solid rgba(" << channel(color.red) << "," << channel(color.green) << ","
            << channel(color.blue) << "," << std::clamp(color.alpha, 0.0, 1.0) << ");";
    }
    if (layer.cornerRadius() > 0) {
        css << " border-radius: " << layer.cornerRadius() << "px;";
    }
    css << " }";
    return css.str();
}
}

std::unique_ptr<UIViewGtk> UIViewGtk::create(const std::shared_ptr<UIView>& view, UIWindowGtk& window)
{
    // The first cast that succeeds decides the element's kind.
    if (auto webView = std::dynamic_pointer_cast<WKWebView>(view)) {
        return std::make_unique<WKWebViewGtk>(webView, window);
    }
    if (auto field = std::dynamic_pointer_cast<UITextField>(view)) {
        return std::make_unique<UITextFieldGtk>(field, window);
    }
    if (auto button = std::dynamic_pointer_cast<UIButton>(view)) {
        return std::make_unique<UIButtonGtk>(button, window);
    }
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
        return std::make_unique<UILabelGtk>(label, window);
    }
    // Views of any other kind get no element; callers skip them.
    return nullptr;
}

void UIViewGtk::setWidget(GtkWidget* widget, const std::shared_ptr<UIView>& view)
{
    widget_ = GObjectRef<GtkWidget>::retain(widget);
    // Weak, so an element does not keep its view alive; sync() does nothing once the view is gone.
    view_ = view;
}

void UIViewGtk::sync()
{
    const auto view = view_.lock();
    if (!view) {
        return;
    }
    // The widget's own CSS node name is the selector, so the rule matches the widget itself.
    auto css = layerCss(*view->layer(), gtk_widget_get_css_name(widget()));
    // An unchanged rule needs no reload; an element that never had a border or corners matches the
    // empty starting text and never creates a provider.
    if (css == layerCss_) {
        return;
    }
    layerCss_ = std::move(css);
    auto* context = gtk_widget_get_style_context(widget());
    if (!layerStyle_) {
        layerStyle_ = GObjectRef<GtkCssProvider>::adopt(gtk_css_provider_new());
        // Created once per widget, at a priority above the application's, so the layer's rules win
        // over the app's stylesheet.
        gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(layerStyle_.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
    // Reloading replaces the earlier rules, so a border or corner removed from the layer goes
    // away; a length of -1 reads up to the terminating null.
    gtk_css_provider_load_from_data(layerStyle_.get(), layerCss_.c_str(), -1);
}
