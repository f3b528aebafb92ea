#pragma once

#include "platform/foundation/NSError.h"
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

struct mosquitto;
struct mosquitto_message;

struct MosquittoDeleter {
    void operator()(mosquitto* handle) const;
};
using MosquittoHandle = std::unique_ptr<mosquitto, MosquittoDeleter>;

// One MQTT session subscribed to one topic, run by libmosquitto's network thread. A supervising
// thread connects (so a slow name lookup never blocks the caller) and waits for the subscription;
// on failure or timeout it closes the network, reports the failure once and tries again later,
// with doubling delays up to a limit, until it is subscribed. Destroying the session closes it
// and waits for its threads (a name lookup under way included).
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

    MqttSession(const ServicesConfiguration& configuration, std::string clientId, std::string topic, Events events);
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
    std::optional<Failure> startNetwork();
    std::optional<Failure> applyOptions();
    std::optional<Failure> awaitSubscription(std::stop_token stop);
    void stopNetwork();
    bool awaitClose();
    void failWhileConnecting(Failure failure);
    std::shared_ptr<NSError> errorFor(const Failure& failure) const;

    BrokerConfiguration broker_;
    int keepAliveSeconds_;
    std::string clientId_;
    std::string topic_;
    Events events_;

    // Written by the supervising thread; the destructor reads them only after joining it.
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
