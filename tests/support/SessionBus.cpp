/*
 * Starts a private dbus-daemon with its socket in the object's temporary folder. It then polls the
 * output file handed to ChildProcess until the daemon prints a unix: address, so address() is set
 * before the constructor returns.
 */
#include "support/SessionBus.h"

#include "support/FileText.h"

#include <chrono>
#include <stdexcept>
#include <thread>

SessionBus::SessionBus()
{
    const auto output = directory_.path() / "output";
    process_ = std::make_unique<ChildProcess>(std::vector<std::string> {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                                  "--address=unix:path=" + (directory_.path() / "bus").string(), "--print-address=1"},
        output);
    // The daemon prints its address once it listens.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10); std::chrono::steady_clock::now() < deadline;) {
        const auto lines = fileLines(output);
        if (!lines.empty() && lines.front().starts_with("unix:")) {
            address_ = lines.front();
            return;
        }
        // A daemon that has exited will never print, so stop waiting now instead of at the
        // deadline.
        if (process_->hasExited()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("dbus-daemon did not start: " + fileText(output));
}
