#pragma once

#include <functional>
#include <string>
#include <string_view>

// The console: every diagnostic line is written whole to standard output and flushed.
// Tests swap the sink to read what was printed.
class Console {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void printLine(std::string_view line);
    // A diagnostic of the platform itself: standard error, never the console.
    static void logError(std::string_view message);

    // Replaces where lines go; returns the previous sink. An empty sink restores stdout.
    static Sink setSink(Sink sink);
};
