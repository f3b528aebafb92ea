#pragma once

#include "support/ChildProcess.h"
#include "support/TemporaryDirectory.h"

#include <memory>
#include <string>

// A session bus of its own for one test: dbus-daemon --session on a socket in a temporary
// folder, ended with the object. address() is the value for DBUS_SESSION_BUS_ADDRESS.
class SessionBus {
public:
    SessionBus();

    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& address() const { return address_; }

private:
    TemporaryDirectory directory_;
    std::unique_ptr<ChildProcess> process_;
    std::string address_;
};
