#pragma once

#include "platform/foundation/Console.h"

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

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    Console::Sink previous_;
};
