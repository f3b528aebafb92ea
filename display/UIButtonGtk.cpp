/*
 * Shows a model button as either a boxed-list row or a pill button, chosen once at construction by
 * whether the button has handlers. Either widget's signal sends a touch-up to the model and asks
 * the window to follow the change; sync sets only text that differs from what is shown.
 */
#include "display/UIButtonGtk.h"

#include "display/DisplayTiming.h"
#include "display/Markup.h"
#include "display/UIWindowGtk.h"

#include <adwaita.h>

UIButtonGtk::UIButtonGtk(std::shared_ptr<UIButton> button, UIWindowGtk& window)
    : UIViewGtk(window)
    , button_(std::move(button))
    , leadsToScreen_(button_->hasHandlers())
{
    GtkWidget* widget = nullptr;
    if (leadsToScreen_) {
        widget = adw_action_row_new();
        gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(widget), TRUE);
        adw_action_row_add_suffix(ADW_ACTION_ROW(widget), gtk_image_new_from_icon_name("go-next-symbolic"));
        activation_.emplace(widget, "activated", [this] { tapped(); });
    } else {
        widget = gtk_button_new();
        gtk_widget_add_css_class(widget, "pill");
        activation_.emplace(widget, "clicked", [this] { tapped(); });
    }
    setWidget(widget, button_);
    sync();
}

void UIButtonGtk::tapped()
{
    DisplayTiming::mark("tapped " + button_->title().value_or(""));
    button_->sendActionsForControlEvents(UIControlEvents::TouchUpInside);
    window().modelChanged();
}

void UIButtonGtk::sync()
{
    const auto title = button_->title().value_or("");
    if (leadsToScreen_) {
        const auto markup = escapedMarkup(title);
        // Row titles are markup, so the comparison uses the escaped form: a title "A & B" is held
        // and compared as "A &amp; B".
        if (markup != adw_preferences_row_get_title(ADW_PREFERENCES_ROW(widget()))) {
            adw_preferences_row_set_title(ADW_PREFERENCES_ROW(widget()), markup.c_str());
        }
    } else {
        const char* shown = gtk_button_get_label(GTK_BUTTON(widget()));
        // A button with no label yet answers null, which cannot be compared with a string, so it
        // always takes the title.
        if (!shown || title != shown) {
            gtk_button_set_label(GTK_BUTTON(widget()), title.c_str());
        }
    }
    UIViewGtk::sync();
}
