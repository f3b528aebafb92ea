#pragma once

#include <string_view>

// Timing marks for the display benchmark: on standard error, only when the environment variable
// ASTRO_VANE_DISPLAY_TIMING is set; each carries the wall-clock time in microseconds.
class DisplayTiming {
public:
    static bool enabled();
    static void mark(std::string_view event);
};
