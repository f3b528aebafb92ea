/*
 * Binds a text field model to a GtkEntry both ways. Edits and focus changes go into the model
 * through the three signal handlers, each followed by modelChanged(). sync() pushes the model's
 * text and first-responder state back into the entry.
 */
#include "display/UITextFieldGtk.h"

#include "display/UIWindowGtk.h"

UITextFieldGtk::UITextFieldGtk(std::shared_ptr<UITextField> field, UIWindowGtk& window)
    : UIViewGtk(window)
    , field_(std::move(field))
{
    auto* entry = gtk_entry_new();
    if (const auto& placeholder = field_->placeholder()) {
        gtk_entry_set_placeholder_text(GTK_ENTRY(entry), placeholder->c_str());
    }
    setWidget(entry, field_);
    // Before the first sync, which asks the focus controller where the focus is.
    auto* focus = gtk_event_controller_focus_new();
    // The controller is kept in focus_ so hasFocus() can ask whether the focus is inside the
    // entry.
    gtk_widget_add_controller(entry, focus);
    focus_ = GObjectRef<GtkEventController>::retain(focus);
    // Runs before the handlers are connected, so putting the initial text into the entry does not
    // write it back through "changed".
    sync();
    edited_.emplace(entry, "changed", [this] {
        field_->setText(gtk_editable_get_text(GTK_EDITABLE(widget())));
        this->window().modelChanged();
    });
    focusEntered_.emplace(focus, "enter", [this] {
        field_->becomeFirstResponder();
        this->window().modelChanged();
    });
    focusLeft_.emplace(focus, "leave", [this] {
        field_->resignFirstResponder();
        this->window().modelChanged();
    });
}

bool UITextFieldGtk::hasFocus() const
{
    return gtk_event_controller_focus_contains_focus(GTK_EVENT_CONTROLLER_FOCUS(focus_.get()));
}

void UITextFieldGtk::sync()
{
    // Set only when different: setting the text emits "changed", which would write it back and
    // schedule another sync.
    if (field_->text() != gtk_editable_get_text(GTK_EDITABLE(widget()))) {
        gtk_editable_set_text(GTK_EDITABLE(widget()), field_->text().c_str());
    }
    // The model ended editing while the entry still holds the focus, so the window's focus is
    // cleared to take it out of the field.
    if (!field_->isFirstResponder() && hasFocus()) {
        window().clearFocus();
    } else if (field_->isFirstResponder() && !hasFocus()) {
        // The model made the field first responder, so the entry grabs the focus; the "enter"
        // handler then confirms it in the model.
        gtk_widget_grab_focus(widget());
    }
    // The base class then brings the layer's border and corners up to date.
    UIViewGtk::sync();
}
