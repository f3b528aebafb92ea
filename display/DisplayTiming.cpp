/*
 * Writes each mark with its wall-clock time in microseconds to standard error, and only while the
 * timing variable is set.
 */
#include "display/DisplayTiming.h"

#include "platform/foundation/Console.h"

#include <chrono>
#include <cstdlib>
#include <string>

bool DisplayTiming::enabled()
{
    // The variable is read on the first call only, so setting or clearing it later changes
    // nothing.
    static const bool enabled = std::getenv("ASTRO_VANE_DISPLAY_TIMING") != nullptr;
    return enabled;
}

void DisplayTiming::mark(std::string_view event)
{
    if (!enabled()) {
        return;
    }
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    Console::logError("timing " + std::to_string(now.count()) + " " + std::string(event));
}
