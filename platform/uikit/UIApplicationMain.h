#pragma once

#include <optional>
#include <string>

// Creates the application object (none: UIApplication) and the delegate from their class
// names through the runtime, puts the initial scene of the main storyboard into a window,
// launches, shows the window, then runs the main run loop. An interrupt or termination signal ends the
// application cleanly: it passes through the background to termination. Does not return.
[[noreturn]] int UIApplicationMain(int argc, char* argv[], const std::optional<std::string>& principalClassName,
    const std::optional<std::string>& delegateClassName);
