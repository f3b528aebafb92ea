#pragma once

#include "display/GObjectRef.h"
#include "display/SignalConnection.h"
#include "display/UIWindowGtk.h"

#include <adwaita.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIApplication;

// The running program under the display: an AdwApplication whose main loop drives the model's
// run loop, one window for the model's window, and termination on a signal or on closing the
// window, through the background as the model expects.
class DisplayApplication {
public:
    DisplayApplication(const std::string& applicationId, GApplicationFlags flags, std::shared_ptr<UIApplication> application);
    ~DisplayApplication();

    DisplayApplication(const DisplayApplication&) = delete;
    DisplayApplication& operator=(const DisplayApplication&) = delete;

    // Returns once the application has terminated.
    void run();

private:
    void activate();
    void addQuitAndCloseKeys();
    void scheduleRunLoop(int priority = G_PRIORITY_DEFAULT);
    void runLoopTurn();
    void watchTerminationSignals();
    void terminationSignal();
    void terminate();

    std::shared_ptr<UIApplication> application_;
    GObjectRef<AdwApplication> gtkApplication_;
    std::unique_ptr<UIWindowGtk> window_;
    std::optional<SignalConnection> activated_;
    std::optional<SignalConnection> closeRequested_;
    std::optional<SignalConnection> quitActivated_;
    std::vector<guint> signalSources_;
    std::atomic<bool> runLoopScheduled_ = false;
    bool terminated_ = false;
};
