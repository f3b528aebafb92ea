/*
 * Runs push messaging as a process-wide singleton around one MqttSession at a time.
 * connectWithCompletion starts a session when none is open and queues the completions. The
 * session's outcome is moved to the main run loop, where finishConnecting runs the completions;
 * its messages are parsed on the network thread and then posted as the remote-notification
 * notification. generation_ goes up with each new attempt and each disconnect, so work from an
 * older session is dropped. Sessions are destroyed on SessionCloser's thread, because closing one
 * can block.
 */
#include "platform/services/PushMessaging.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RemoteNotifications.h"
#include "platform/services/AppServices.h"
#include "platform/services/InstanceIdentity.h"
#include "platform/services/MqttSession.h"
#include "platform/services/PushPayload.h"

namespace {
std::shared_ptr<NSError> pushError(PushMessagingErrorCode code, std::string description)
{
    return std::make_shared<NSError>(std::string(pushMessagingErrorDomain), code, std::move(description));
}

void postCompletions(std::vector<PushMessaging::Completion> completions, const std::shared_ptr<NSError>& error)
{
    for (auto& completion : completions) {
        // Each completion runs later on the main run loop, never inside the caller's lock.
        NSRunLoop::mainRunLoop().post([completion = std::move(completion), error] { completion(error); });
    }
}

// A refused message is the platform's diagnostic, not one of the application's console lines.
void ignoreMessage(std::string_view reason)
{
    Console::logError("Push message ignored: " + std::string(reason));
}

void postPayload(const NSDictionary& payload)
{
    NSNotificationCenter::defaultCenter().postNotificationNameObject(std::string(remoteNotificationReceivedNotification), nullptr, payload);
}
}

PushMessaging::SessionCloser::~SessionCloser()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        // join waits until every queued session has been destroyed, and that can take seconds.
        thread_.join();
    }
}

void PushMessaging::SessionCloser::close(std::unique_ptr<MqttSession> session)
{
    if (!session) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        sessions_.push_back(std::move(session));
        if (!thread_.joinable()) {
            // The thread is made on first use and then kept for every later session.
            thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
        }
    }
    queued_.notify_one();
}

void PushMessaging::SessionCloser::run(std::stop_token stop)
{
    for (;;) {
        std::unique_ptr<MqttSession> session;
        {
            std::unique_lock lock(mutex_);
            // Once stopped, what is still queued is closed before the thread ends.
            if (!queued_.wait(lock, stop, [this] { return !sessions_.empty(); })) {
                return;
            }
            session = std::move(sessions_.front());
            sessions_.pop_front();
        }
        // The session is destroyed outside the lock, so close can keep queueing while a slow
        // session stops.
        session.reset();
    }
}

PushMessaging& PushMessaging::messaging()
{
    static PushMessaging messaging;
    return messaging;
}

PushMessaging::PushMessaging()
{
    // Made first, so the run loop outlives this object when a session is closed at exit.
    NSRunLoop::mainRunLoop();
}

PushMessaging::~PushMessaging()
{
    // The current session goes to closer_, whose destructor runs after this body and waits for it.
    disconnect();
}

void PushMessaging::connectWithCompletion(Completion completion)
{
    std::lock_guard lock(mutex_);
    // If the session is open and linked, the completion is answered at once, though posted rather
    // than called. If it is open but the link is down, control falls through and the session is
    // replaced.
    if (state_ == State::open && session_->isLinkUp()) {
        postCompletions({std::move(completion)}, nullptr);
        return;
    }
    pendingCompletions_.push_back(std::move(completion));
    // A completion that joins an attempt in progress waits with the others for its outcome.
    if (state_ == State::connecting) {
        return;
    }
    // A session still retrying in the background gives way to a fresh attempt.
    closer_.close(std::move(session_));
    state_ = State::idle;
    // The generation goes up even when no session can be made, so anything posted for the old
    // session is dropped.
    if (auto session = makeSession(++generation_)) {
        session_ = std::move(session);
        state_ = State::connecting;
        return;
    }
    postCompletions(std::exchange(pendingCompletions_, {}),
        pushError(PushMessagingErrorNotConfigured, "Push messaging is not available: the services are not configured"));
}

std::unique_ptr<MqttSession> PushMessaging::makeSession(std::uint64_t generation)
{
    const auto configuration = AppServices::configuration();
    const auto token = InstanceIdentity::instanceID().token();
    // Both the configuration and the instance token are needed; the token is the client id and,
    // after the prefix, the topic.
    if (!configuration || !token) {
        return nullptr;
    }
    MqttSession::Events events {
        [this, generation](std::shared_ptr<NSError> error) {
            // This runs on the supervising thread. It is moved to the main run loop and checked
            // against the generation when it runs, and again under mutex_.
            postIfCurrent(generation, [this, generation, error] { finishConnecting(generation, error); });
        },
        [this, generation](std::string_view payload) { messageArrived(generation, payload); },
    };
    return std::make_unique<MqttSession>(*configuration, *token, configuration->broker.topicPrefix + *token, std::move(events));
}

void PushMessaging::finishConnecting(std::uint64_t generation, std::shared_ptr<NSError> error)
{
    std::vector<Completion> completions;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) {
            return;
        }
        completions = std::exchange(pendingCompletions_, {});
        // The state becomes open even on an error. A failed session keeps retrying, and the next
        // connectWithCompletion sees the link down and replaces it.
        state_ = State::open;
    }
    for (auto& completion : completions) {
        // The completions run outside the lock, so one of them may call connectWithCompletion or
        // disconnect.
        completion(error);
    }
}

void PushMessaging::disconnect()
{
    std::unique_ptr<MqttSession> closing;
    std::vector<Completion> cancelled;
    {
        std::lock_guard lock(mutex_);
        // This makes every task and message already posted for the current session stale before
        // the session goes to closer_.
        ++generation_;
        closing = std::move(session_);
        cancelled = std::exchange(pendingCompletions_, {});
        state_ = State::idle;
    }
    closer_.close(std::move(closing));
    postCompletions(std::move(cancelled),
        pushError(PushMessagingErrorDisconnected, "Push messaging was disconnected before the connection was made"));
}

bool PushMessaging::isConnected() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::open && session_->isLinkUp();
}

// Parsed here, so that only what is accepted travels to the main run loop, and only while
// little is waiting there.
void PushMessaging::messageArrived(std::uint64_t generation, std::string_view bytes)
{
    const auto closed = [this, generation] { return generation != generation_; };
    auto parsed = PushPayload::parse(bytes, closed);
    // closed is true once a disconnect or a new session has moved generation_ on. It is checked
    // again here in case that happened during parsing.
    if (closed()) {
        return;
    }
    if (const auto* refusal = std::get_if<PushPayload::Refusal>(&parsed)) {
        ignoreMessage(refusal->reason);
        return;
    }
    // This bounds what waits on the main run loop by count and by total bytes. Each admitted
    // message is released when its task runs, even if its generation has since changed.
    if (!waiting_.admit(bytes.size())) {
        ignoreMessage("too many waiting");
        return;
    }
    NSRunLoop::mainRunLoop().post([this, generation, size = bytes.size(), payload = std::get<NSDictionary>(std::move(parsed))] {
        waiting_.release(size);
        if (generation == generation_) {
            postPayload(payload);
        }
    });
}

bool PushMessaging::WaitingMessages::admit(std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    // Both limits must hold once this message is added. A refused message changes neither counter.
    if (count_ + 1 > maximumWaitingMessages || bytes_ + bytes > maximumWaitingBytes) {
        return false;
    }
    ++count_;
    bytes_ += bytes;
    return true;
}

void PushMessaging::WaitingMessages::release(std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    // This is called only for a message that admit accepted, with the same size, so the counters
    // return to where they were.
    --count_;
    bytes_ -= bytes;
}

void PushMessaging::postIfCurrent(std::uint64_t generation, NSRunLoop::Task task)
{
    NSRunLoop::mainRunLoop().post([this, generation, task = std::move(task)] {
        if (generation == generation_) {
            task();
        }
    });
}
