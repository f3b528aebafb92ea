#pragma once

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSRunLoop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

inline constexpr std::string_view pushMessagingErrorDomain = "AstroVanePushMessagingErrorDomain";

enum PushMessagingErrorCode : NSInteger {
    PushMessagingErrorNotConfigured = 1,
    PushMessagingErrorConnectionFailed = 2,
    PushMessagingErrorTimedOut = 3,
    // The broker refused the credentials or the subscription.
    PushMessagingErrorRefused = 4,
    // disconnect() was called before the connection was made.
    PushMessagingErrorDisconnected = 5,
};

class MqttSession;

// Receives the push messages addressed to this installation: an MQTT session subscribed to
// the configured topic prefix + the instance token. Each message that is a JSON object is
// posted on the main run loop as remoteNotificationReceivedNotification with the object as
// userInfo; anything else is reported on the console and dropped.
class PushMessaging {
public:
    using Completion = std::function<void(std::shared_ptr<NSError>)>;

    static PushMessaging& messaging();

    // Returns at once; the completion runs once, on the main run loop, with none when the
    // subscription stands or with the reason it could not be made. Joins an attempt under way.
    void connectWithCompletion(Completion completion);

    // Closes the session; no message is delivered afterwards. Safe without a session.
    void disconnect();

    bool isConnected() const;

    PushMessaging(const PushMessaging&) = delete;
    PushMessaging& operator=(const PushMessaging&) = delete;

private:
    enum class State { idle, connecting, connected };

    PushMessaging();
    ~PushMessaging();

    std::unique_ptr<MqttSession> makeSession(std::uint64_t generation);
    void finishConnecting(std::uint64_t generation, std::shared_ptr<NSError> error);
    void messageArrived(std::uint64_t generation, std::string_view payload);
    // Runs the task on the main run loop unless the session it belongs to has been closed by then.
    void postIfCurrent(std::uint64_t generation, NSRunLoop::Task task);

    mutable std::mutex mutex_;
    State state_ = State::idle;
    std::unique_ptr<MqttSession> session_;
    std::vector<Completion> pendingCompletions_;
    std::atomic<std::uint64_t> generation_ = 0;
};
