#pragma once

#include "platform/foundation/Console.h"
#include "platform/foundation/NSRunLoop.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// Collects the console lines printed while it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
        : previous_(Console::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        }))
    {
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    ~ConsoleCapture() { Console::setSink(std::move(previous_)); }

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    // Runs the main run loop until at least count lines have been printed or the time is up.
    bool waitForLines(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return NSRunLoop::mainRunLoop().runUntil([&] { return lines().size() >= count; }, timeout);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    Console::Sink previous_;
};
