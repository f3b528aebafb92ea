#pragma once

#include "display/SignalConnection.h"
#include "display/UIViewGtk.h"
#include "platform/uikit/UIButton.h"

#include <optional>

// A button. One that leads to another screen (a storyboard segue) is a row of a boxed list with
// an arrow; one that only sends actions is a pill button. Activating either is a tap on it.
class UIButtonGtk : public UIViewGtk {
public:
    UIButtonGtk(std::shared_ptr<UIButton> button, UIWindowGtk& window);

    bool isListRow() const override { return leadsToScreen_; }
    void sync() override;

private:
    void tapped();

    std::shared_ptr<UIButton> button_;
    bool leadsToScreen_;
    std::optional<SignalConnection> activation_;
};
