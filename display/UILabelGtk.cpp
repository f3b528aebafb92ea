/*
 * Shows a model label as a wrapping, left-aligned GTK label whose text sync keeps equal to the
 * model's.
 */
#include "display/UILabelGtk.h"

UILabelGtk::UILabelGtk(std::shared_ptr<UILabel> label, UIWindowGtk& window)
    : UIViewGtk(window)
    , label_(std::move(label))
{
    auto* widget = gtk_label_new(nullptr);
    gtk_label_set_wrap(GTK_LABEL(widget), TRUE);
    gtk_label_set_xalign(GTK_LABEL(widget), 0);
    gtk_widget_add_css_class(widget, "screen-label");
    setWidget(widget, label_);
    sync();
}

void UILabelGtk::sync()
{
    const auto text = label_->text().value_or("");
    // Setting only on a change keeps syncs with unchanged text from resetting the label.
    if (text != gtk_label_get_text(GTK_LABEL(widget()))) {
        gtk_label_set_text(GTK_LABEL(widget()), text.c_str());
    }
    UIViewGtk::sync();
}
