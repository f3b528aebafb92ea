#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The identity of this installation: a random token made once and kept in the data folder.
// Push messages for this installation are addressed to it.
class InstanceIdentity {
public:
    // Posted on the main run loop (object none) once the token is available after configure.
    static constexpr std::string_view tokenRefreshNotification = "AstroVaneInstanceIdentityTokenRefresh";

    static InstanceIdentity& instanceID();

    // None before configure, or when no token could be made.
    std::optional<std::string> token() const;

private:
    friend class AppServices;

    InstanceIdentity() = default;

    void loadToken();
    void reset();

    mutable std::mutex mutex_;
    std::optional<std::string> token_;
};
