#include "platform/services/PushMessaging.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RemoteNotifications.h"
#include "platform/services/AppServices.h"
#include "platform/services/InstanceIdentity.h"
#include "platform/services/MqttSession.h"

#include <nlohmann/json.hpp>

namespace {
std::shared_ptr<NSError> pushError(PushMessagingErrorCode code, std::string description)
{
    return std::make_shared<NSError>(std::string(pushMessagingErrorDomain), code, std::move(description));
}

void postCompletions(std::vector<PushMessaging::Completion> completions, const std::shared_ptr<NSError>& error)
{
    for (auto& completion : completions) {
        NSRunLoop::mainRunLoop().post([completion = std::move(completion), error] { completion(error); });
    }
}

// Runs on the network thread; only the outcome travels to the main run loop.
NSRunLoop::Task taskForMessage(std::string_view payload)
{
    auto message = nlohmann::json::parse(payload, nullptr, false);
    if (message.is_discarded()) {
        return [] { Console::printLine("Push message ignored: not JSON"); };
    }
    if (!message.is_object()) {
        return [] { Console::printLine("Push message ignored: not a JSON object"); };
    }
    return [message = std::move(message)] {
        NSNotificationCenter::defaultCenter().postNotificationNameObject(
            std::string(remoteNotificationReceivedNotification), nullptr, message);
    };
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
    disconnect();
}

void PushMessaging::connectWithCompletion(Completion completion)
{
    std::lock_guard lock(mutex_);
    if (state_ == State::connected) {
        postCompletions({std::move(completion)}, nullptr);
        return;
    }
    pendingCompletions_.push_back(std::move(completion));
    if (state_ == State::connecting) {
        return;
    }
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
    if (!configuration || !token) {
        return nullptr;
    }
    MqttSession::Events events {
        [this, generation](std::shared_ptr<NSError> error) {
            postIfCurrent(generation, [this, generation, error] { finishConnecting(generation, error); });
        },
        [this, generation](std::string_view payload) { postIfCurrent(generation, taskForMessage(payload)); },
    };
    return std::make_unique<MqttSession>(*configuration, *token, configuration->broker.topicPrefix + *token, std::move(events));
}

void PushMessaging::finishConnecting(std::uint64_t generation, std::shared_ptr<NSError> error)
{
    std::unique_ptr<MqttSession> failedSession;
    std::vector<Completion> completions;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) {
            return;
        }
        completions = std::exchange(pendingCompletions_, {});
        state_ = error ? State::idle : State::connected;
        if (error) {
            failedSession = std::move(session_);
        }
    }
    failedSession.reset();
    for (auto& completion : completions) {
        completion(error);
    }
}

void PushMessaging::disconnect()
{
    std::unique_ptr<MqttSession> closing;
    std::vector<Completion> cancelled;
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        closing = std::move(session_);
        cancelled = std::exchange(pendingCompletions_, {});
        state_ = State::idle;
    }
    // Outside the lock: closing waits for the session's threads.
    closing.reset();
    postCompletions(std::move(cancelled),
        pushError(PushMessagingErrorDisconnected, "Push messaging was disconnected before the connection was made"));
}

bool PushMessaging::isConnected() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::connected && session_ && session_->isLinkUp();
}

void PushMessaging::postIfCurrent(std::uint64_t generation, NSRunLoop::Task task)
{
    NSRunLoop::mainRunLoop().post([this, generation, task = std::move(task)] {
        if (generation == generation_) {
            task();
        }
    });
}
