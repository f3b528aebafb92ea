#pragma once

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSRunLoop.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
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
// the configured topic prefix + the instance token. Each message that PushPayload accepts is
// posted on the main run loop as remoteNotificationReceivedNotification with the object as
// userInfo; anything else is reported on standard error and dropped, as is a message that
// arrives while too many (by count or bytes) are still waiting for the main run loop. When the
// first attempt fails, the session keeps trying in the background and delivers once a broker answers.
class PushMessaging {
public:
    using Completion = std::function<void(std::shared_ptr<NSError>)>;

    // However fast messages come, what waits for the main run loop stays within these.
    static constexpr std::size_t maximumWaitingMessages = 100;
    static constexpr std::size_t maximumWaitingBytes = 4 * 1024 * 1024;

    static PushMessaging& messaging();

    // Returns at once; the completion runs once, on the main run loop, with none when the
    // subscription stands or with the reason it could not be made. Joins an attempt under way;
    // replaces a session that is still retrying in the background.
    void connectWithCompletion(Completion completion);

    // Returns at once: the session closes on a thread of its own, and no message is delivered
    // afterwards. Safe without a session.
    void disconnect();

    bool isConnected() const;

    PushMessaging(const PushMessaging&) = delete;
    PushMessaging& operator=(const PushMessaging&) = delete;

private:
    // open: the first attempt has been reported; the session is subscribed or retrying.
    enum class State { idle, connecting, open };

    // Closes sessions one after another on its own thread, so that no caller waits for a
    // name lookup or a broker that does not answer. Its destructor closes what is left.
    class SessionCloser {
    public:
        SessionCloser() = default;
        ~SessionCloser();
        SessionCloser(const SessionCloser&) = delete;
        SessionCloser& operator=(const SessionCloser&) = delete;

        void close(std::unique_ptr<MqttSession> session);

    private:
        void run(std::stop_token stop);

        std::mutex mutex_;
        std::condition_variable_any queued_;
        std::deque<std::unique_ptr<MqttSession>> sessions_;
        std::jthread thread_;
    };

    PushMessaging();
    ~PushMessaging();

    // What the main run loop has yet to take of the messages posted to it.
    class WaitingMessages {
    public:
        // False, and nothing is counted, when the message would pass a bound.
        bool admit(std::size_t bytes);
        void release(std::size_t bytes);

    private:
        std::mutex mutex_;
        std::size_t count_ = 0;
        std::size_t bytes_ = 0;
    };

    std::unique_ptr<MqttSession> makeSession(std::uint64_t generation);
    // On the network thread.
    void messageArrived(std::uint64_t generation, std::string_view bytes);
    void finishConnecting(std::uint64_t generation, std::shared_ptr<NSError> error);
    // Runs the task on the main run loop unless the session it belongs to has been closed by then.
    void postIfCurrent(std::uint64_t generation, NSRunLoop::Task task);

    // First, so that it is destroyed last and closes every session handed to it.
    SessionCloser closer_;
    mutable std::mutex mutex_;
    State state_ = State::idle;
    std::unique_ptr<MqttSession> session_;
    std::vector<Completion> pendingCompletions_;
    std::atomic<std::uint64_t> generation_ = 0;
    WaitingMessages waiting_;
};
