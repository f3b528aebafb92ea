#pragma once

#include "platform/foundation/NSError.h"
#include "platform/services/AddressLookup.h"
#include "platform/services/ServicesConfiguration.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

struct MosquittoDeleter {
    void operator()(mosquitto* handle) const;
};
using MosquittoHandle = std::unique_ptr<mosquitto, MosquittoDeleter>;

// One MQTT session subscribed to one topic, run by libmosquitto's network thread. A supervising
// thread looks up the broker's address and connects to it, then waits for the subscription, all
// within the connect timeout; on failure or timeout it closes the network, reports the failure
// once and tries again later, with doubling delays up to a limit, until it is subscribed. The
// name lookup runs on a thread of its own (see AddressLookup) and libmosquitto gets a numeric
// address, so that no thread the session waits for ever waits for a resolver. Destroying the
// session closes it and waits for its own threads, never for a lookup.
class MqttSession {
public:
    struct Events {
        // On the supervising thread, at most once: the outcome of the first attempt, none when
        // subscribed, else why not. Not called when the session is destroyed while connecting.
        std::function<void(std::shared_ptr<NSError>)> connectingFinished;
        // On libmosquitto's network thread, for each message on the topic itself; one on any
        // other topic is reported on standard error and dropped.
        std::function<void(std::string_view payload)> messageArrived;
    };

    MqttSession(const ServicesConfiguration& configuration, std::string clientId, std::string topic, Events events,
        AddressLookup::Resolver resolver = AddressLookup::resolveWithSystem);
    ~MqttSession();

    MqttSession(const MqttSession&) = delete;
    MqttSession& operator=(const MqttSession&) = delete;

    // Subscribed and the link to the broker is up (it may drop and come back later).
    bool isLinkUp() const { return linkUp_; }

private:
    struct Failure {
        NSInteger code;
        std::string reason;
    };

    static void onConnect(mosquitto* handle, void* session, int result);
    static void onSubscribe(mosquitto* handle, void* session, int messageId, int count, const int* grantedQos);
    static void onDisconnect(mosquitto* handle, void* session, int result);
    static void onMessage(mosquitto* handle, void* session, const mosquitto_message* message);

    void supervise(std::stop_token stop);
    std::optional<Failure> attemptConnection(std::stop_token stop);
    // False when the session is being destroyed.
    bool waitBeforeRetry(std::stop_token stop, std::chrono::seconds delay);
    std::optional<Failure> lookUpBroker(std::stop_token stop, std::chrono::steady_clock::time_point deadline);
    std::optional<Failure> startNetwork();
    std::optional<Failure> applyOptions();
    std::optional<Failure> applyTlsOptions();
    std::optional<Failure> connectToBroker();
    std::optional<Failure> awaitSubscription(std::stop_token stop, std::chrono::steady_clock::time_point deadline);
    void stopNetwork();
    bool awaitClose();
    void failWhileConnecting(Failure failure);
    std::shared_ptr<NSError> errorFor(const Failure& failure) const;

    BrokerConfiguration broker_;
    int keepAliveSeconds_;
    std::string clientId_;
    std::string topic_;
    Events events_;
    AddressLookup::Resolver resolver_;

    // Written by the supervising thread; the destructor reads them only after joining it.
    // A lookup that outlived an attempt is awaited again by the next one rather than repeated.
    std::optional<AddressLookup> lookup_;
    std::vector<std::string> brokerAddresses_;
    MosquittoHandle handle_;
    bool networkRunning_ = false;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<int> subscriptionMessageId_;
    bool subscribed_ = false;
    bool closed_ = false;
    std::optional<Failure> failure_;
    std::atomic<bool> linkUp_ = false;

    // Last: starts once everything above exists.
    std::jthread supervisor_;
};
