#pragma once

#include "display/ScreenGtk.h"
#include "display/SignalConnection.h"
#include "display/UIViewGtk.h"

#include <optional>
#include <vector>

class UIView;

// A plain screen: its view's elements top to bottom in a readable column. Buttons that lead to
// other screens are grouped into boxed lists; a web view takes the room left below the rest.
// A click on the screen that no control takes is a tap for the view's tap recognisers.
class UIViewControllerGtk : public ScreenGtk {
public:
    UIViewControllerGtk(std::shared_ptr<UIViewController> controller, UIWindowGtk& window);

    void sync() override;

private:
    void build();
    void tapped();

    std::shared_ptr<UIView> view_;
    std::vector<std::shared_ptr<UIView>> shownSubviews_;
    std::vector<std::unique_ptr<UIViewGtk>> elements_;
    GObjectRef<GtkEventController> tap_;
    std::optional<SignalConnection> tapReleased_;
};
