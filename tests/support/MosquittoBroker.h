#pragma once

#include "support/ChildProcess.h"
#include "support/TemporaryDirectory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A private Mosquitto broker for one test: /usr/sbin/mosquitto on a free loopback port,
// anonymous clients allowed, nothing persisted. The constructor returns once the port accepts
// connections (or throws with the broker's log); the destructor stops the broker.
class MosquittoBroker {
public:
    // extraConfiguration: lines appended to the generated mosquitto.conf.
    explicit MosquittoBroker(std::string_view extraConfiguration = {});
    // On this port, for a broker that comes up after its clients.
    explicit MosquittoBroker(std::uint16_t port, std::string_view extraConfiguration = {});

    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }

    // Publishes at QoS 1 with a client of its own; returns once the broker has acknowledged
    // the message. Throws when that does not happen within a few seconds.
    void publish(const std::string& topic, std::string_view payload) const;

    // What the broker has logged so far (connections, refusals, dropped clients).
    std::string log() const;

    // A loopback port that nothing listens on (it was free a moment ago).
    static std::uint16_t unusedLoopbackPort();

private:
    std::string host_ = "127.0.0.1";
    TemporaryDirectory directory_;
    std::uint16_t port_;
    std::unique_ptr<ChildProcess> process_;
};
