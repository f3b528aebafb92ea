#pragma once

#include <memory>

class UIApplication;

// A display that shows the application's window and runs the main loop in the model's place.
// One registers itself at start-up (UIDisplay::install); UIApplicationMain hands the run to it
// when it can open a screen, else the model runs alone. The display reads the model after
// every model event and updates its widgets; the model never knows which display runs it.
class UIDisplay {
public:
    virtual ~UIDisplay() = default;

    // Opens the screen; false when there is none to open.
    virtual bool open() = 0;
    // Launches the application with its window shown and runs until the application terminates.
    virtual void run(const std::shared_ptr<UIApplication>& application) = 0;

    static void install(std::unique_ptr<UIDisplay> display);
    // The installed display, or none.
    static UIDisplay* installed();
};
