#pragma once

#include "display/UIViewGtk.h"
#include "platform/uikit/UILabel.h"

// A label: wrapped text, as wide as the screen.
class UILabelGtk : public UIViewGtk {
public:
    UILabelGtk(std::shared_ptr<UILabel> label, UIWindowGtk& window);

    void sync() override;

private:
    std::shared_ptr<UILabel> label_;
};
