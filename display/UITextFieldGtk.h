#pragma once

#include "display/SignalConnection.h"
#include "display/UIViewGtk.h"
#include "platform/uikit/UITextField.h"

#include <optional>

// A text field: every edit goes into the model at once, keyboard focus is the model's first
// responder, and when the model ends editing the focus leaves the field.
class UITextFieldGtk : public UIViewGtk {
public:
    UITextFieldGtk(std::shared_ptr<UITextField> field, UIWindowGtk& window);

    void sync() override;

private:
    bool hasFocus() const;

    std::shared_ptr<UITextField> field_;
    GObjectRef<GtkEventController> focus_;
    std::optional<SignalConnection> edited_;
    std::optional<SignalConnection> focusEntered_;
    std::optional<SignalConnection> focusLeft_;
};
