#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// Finds the numeric addresses of a host on a thread of its own that nobody ever waits for: a
// resolver that never answers keeps that thread, never the caller nor the end of the process.
class AddressLookup {
public:
    struct Answer {
        // Numeric addresses ("127.0.0.1", "::1") in the resolver's order of preference.
        std::vector<std::string> addresses;
        // Why there are none.
        std::string error;
    };
    // May block for as long as it likes.
    using Resolver = std::function<Answer(const std::string& host)>;

    // getaddrinfo for TCP.
    static Answer resolveWithSystem(const std::string& host);

    AddressLookup(Resolver resolver, std::string host);

    // The answer, or none when the deadline passed or a stop was requested first.
    std::optional<Answer> await(std::stop_token stop, std::chrono::steady_clock::time_point deadline) const;
    // Answered, or still under way.
    bool isFinished() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
