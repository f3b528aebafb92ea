#pragma once

#include "platform/uikit/UIDisplay.h"

// The GTK 4 + libadwaita display. It registers itself at start-up; UIApplicationMain hands it
// the run when a screen can be opened. GLib's main loop then drives the model's run loop, and
// the termination signals take the application through the background to its end.
class GtkDisplay : public UIDisplay {
public:
    // The application registers under this id with a part for its data folder added
    // (RunningInstance), so that it is unique per data folder.
    static constexpr const char* applicationId = "org.astrovane.AstroVane";

    bool open() override;
    void run(const std::shared_ptr<UIApplication>& application) override;
};
