/*
 * Drives an MqttSession through its life. The constructor starts the supervising thread, which
 * calls attemptConnection: it clears the shared subscription state, looks up the broker, creates
 * the libmosquitto client, starts its network thread and waits until the callbacks record a
 * subscription or a failure. Those callbacks run on libmosquitto's network thread and reach the
 * supervisor only through mutex_, changed_ and the atomic linkUp_. After the first outcome is
 * reported, failed attempts are retried with doubling delays. The destructor stops and joins the
 * supervisor before it stops the network.
 */
#include "platform/services/MqttSession.h"

#include "platform/foundation/Console.h"
#include "platform/services/BrokerTlsContext.h"
#include "platform/services/PushMessaging.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace {
// One budget for each attempt: attemptConnection derives a single deadline from it, shared by the
// lookup and the wait for the subscription.
constexpr auto connectTimeout = std::chrono::seconds(5);
// How long a clean close may take before the network thread is cancelled instead.
constexpr auto closeGrace = std::chrono::seconds(1);
// The QoS asked for. onSubscribe compares the granted value with subscriptionRefused, because an
// MQTT SUBACK reports a refused subscription as 0x80.
constexpr int subscriptionQos = 1;
constexpr int subscriptionRefused = 0x80;
// These are handed to libmosquitto for its own reconnects after a link drops, and are reused for
// the supervisor's retry delays, so both follow one schedule.
constexpr unsigned reconnectDelaySeconds = 1;
constexpr unsigned reconnectDelayMaxSeconds = 30;
// After a failed first attempt: the same doubling delays, from the first to the longest.
constexpr auto firstRetryDelay = std::chrono::seconds(reconnectDelaySeconds);
// Example: retries wait 1, 2, 4, 8 and 16 seconds, then 30 seconds for every later retry, because
// std::min in supervise caps 32 at 30.
constexpr auto longestRetryDelay = std::chrono::seconds(reconnectDelayMaxSeconds);

// mosquitto_lib_init must run before any client is made; call_once stops sessions built on several
// threads from racing it.
void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string timeoutText()
{
    // Gives the text used in timeout failures: "5 seconds" with the current connectTimeout.
    return std::to_string(std::chrono::seconds(connectTimeout).count()) + " seconds";
}

std::string describeResult(int result)
{
    // MOSQ_ERR_ERRNO leaves the reason in this thread's errno.
    if (result == MOSQ_ERR_ERRNO) {
        return std::generic_category().message(errno);
    }
    return mosquitto_strerror(result);
}
}

void MosquittoDeleter::operator()(mosquitto* handle) const
{
    // This runs when handle_ is replaced or destroyed. In both cases stopNetwork has already ended
    // any network thread that used the handle.
    mosquitto_destroy(handle);
}

MqttSession::MqttSession(const ServicesConfiguration& configuration, std::string clientId, std::string topic, Events events,
    AddressLookup::Resolver resolver)
    : broker_(configuration.broker)
    , keepAliveSeconds_(configuration.keepAliveSeconds)
    , clientId_(std::move(clientId))
    , topic_(std::move(topic))
    , events_(std::move(events))
    , resolver_(std::move(resolver))
    , supervisor_([this](std::stop_token stop) { supervise(std::move(stop)); })
{
}

MqttSession::~MqttSession()
{
    // The order matters. The supervisor is stopped and joined first, so it cannot start a network
    // while stopNetwork tears the current one down. The stop request also ends its waits on
    // changed_, which take the stop token.
    supervisor_.request_stop();
    supervisor_.join();
    // The network thread can still call back into this object until mosquitto_loop_stop returns,
    // so this has to run before any member is destroyed.
    stopNetwork();
}

void MqttSession::supervise(std::stop_token stop)
{
    auto failure = attemptConnection(stop);
    // A stop during the first attempt means the session is being destroyed, so no outcome is
    // reported.
    if (stop.stop_requested()) {
        return;
    }
    events_.connectingFinished(failure ? errorFor(*failure) : nullptr);
    // The failure has been reported; a broker that comes up later is still used.
    for (auto delay = firstRetryDelay; failure && waitBeforeRetry(stop, delay); delay = std::min(delay * 2, longestRetryDelay)) {
        failure = attemptConnection(stop);
    }
}

std::optional<MqttSession::Failure> MqttSession::attemptConnection(std::stop_token stop)
{
    {
        // Clears what the previous attempt left behind, so awaitSubscription waits for this
        // attempt's own outcome.
        std::lock_guard lock(mutex_);
        subscriptionMessageId_.reset();
        subscribed_ = false;
        failure_.reset();
    }
    // One deadline covers the lookup and the subscription together. A lookup that takes 4 seconds
    // leaves 1 second to connect and subscribe.
    const auto deadline = std::chrono::steady_clock::now() + connectTimeout;
    auto failure = lookUpBroker(stop, deadline);
    if (!failure) {
        failure = startNetwork();
    }
    if (!failure) {
        failure = awaitSubscription(stop, deadline);
    }
    // Any failure, including a timeout while the network is up, tears the network down, so the
    // next attempt starts with a fresh client.
    if (failure) {
        stopNetwork();
    }
    return failure;
}

bool MqttSession::waitBeforeRetry(std::stop_token stop, std::chrono::seconds delay)
{
    std::unique_lock lock(mutex_);
    // The predicate is never true, so this returns only after the full delay or when a stop is
    // requested; a notify_all from a callback only wakes it to wait again.
    changed_.wait_for(lock, stop, delay, [] { return false; });
    return !stop.stop_requested();
}

std::optional<MqttSession::Failure> MqttSession::lookUpBroker(std::stop_token stop, std::chrono::steady_clock::time_point deadline)
{
    // A new lookup is made only when none exists or the last one has finished, so an attempt after
    // a finished lookup asks the resolver again.
    if (!lookup_ || lookup_->isFinished()) {
        try {
            lookup_.emplace(resolver_, broker_.host);
        } catch (const std::system_error& error) {
            return Failure {PushMessagingErrorConnectionFailed, std::string("cannot look up the broker's address: ") + error.what()};
        }
    }
    // An empty answer is reported as a timeout.
    const auto answer = lookup_->await(stop, deadline);
    if (!answer) {
        return Failure {PushMessagingErrorTimedOut, "no address for " + broker_.host + " within " + timeoutText()};
    }
    // An answer with no addresses carries the resolver's error text, which is passed on as the
    // reason.
    if (answer->addresses.empty()) {
        return Failure {PushMessagingErrorConnectionFailed, answer->error};
    }
    brokerAddresses_ = answer->addresses;
    return std::nullopt;
}

std::optional<MqttSession::Failure> MqttSession::startNetwork()
{
    initialiseLibrary();
    // The clean-session flag is true, and this is given as the callback context, which each static
    // callback casts back to the session.
    handle_.reset(mosquitto_new(clientId_.c_str(), true, this));
    if (!handle_) {
        return Failure {PushMessagingErrorConnectionFailed, "cannot create an MQTT client: " + std::generic_category().message(errno)};
    }
    if (auto failure = applyOptions()) {
        return failure;
    }
    if (auto failure = connectToBroker()) {
        return failure;
    }
    if (const int result = mosquitto_loop_start(handle_.get()); result != MOSQ_ERR_SUCCESS) {
        return Failure {PushMessagingErrorConnectionFailed, describeResult(result)};
    }
    // This is set only once loop_start succeeds, so stopNetwork stops only a thread that exists. A
    // client that was made but never started is destroyed along with handle_.
    networkRunning_ = true;
    return std::nullopt;
}

std::optional<MqttSession::Failure> MqttSession::applyOptions()
{
    auto* handle = handle_.get();
    mosquitto_connect_callback_set(handle, &MqttSession::onConnect);
    mosquitto_subscribe_callback_set(handle, &MqttSession::onSubscribe);
    mosquitto_disconnect_callback_set(handle, &MqttSession::onDisconnect);
    mosquitto_message_callback_set(handle, &MqttSession::onMessage);
    // The true asks libmosquitto for exponential backoff between its own reconnects, from 1 up to
    // 30 seconds.
    mosquitto_reconnect_delay_set(handle, reconnectDelaySeconds, reconnectDelayMaxSeconds, true);
    if (broker_.username) {
        // A user name without a password passes null, which libmosquitto accepts as no password.
        const char* password = broker_.password ? broker_.password->c_str() : nullptr;
        if (const int result = mosquitto_username_pw_set(handle, broker_.username->c_str(), password); result != MOSQ_ERR_SUCCESS) {
            return Failure {PushMessagingErrorConnectionFailed, "cannot use the user name: " + describeResult(result)};
        }
    }
    return broker_.tlsCaFile ? applyTlsOptions() : std::nullopt;
}

std::optional<MqttSession::Failure> MqttSession::applyTlsOptions()
{
    try {
        // libmosquitto would read the CA file itself, blocking, and check the certificate against
        // what it connects to, a numeric address.
        const BrokerTlsContext context(*broker_.tlsCaFile, broker_.host);
        // The 0 tells libmosquitto not to apply its own defaults to the context supplied next.
        mosquitto_int_option(handle_.get(), MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
        // libmosquitto keeps a reference of its own.
        if (const int result = mosquitto_void_option(handle_.get(), MOSQ_OPT_SSL_CTX, context.get()); result != MOSQ_ERR_SUCCESS) {
            return Failure {PushMessagingErrorConnectionFailed, "cannot use TLS: " + describeResult(result)};
        }
    } catch (const BrokerTlsError& error) {
        return Failure {PushMessagingErrorConnectionFailed, error.what()};
    }
    return std::nullopt;
}

std::optional<MqttSession::Failure> MqttSession::connectToBroker()
{
    // As libmosquitto does with the addresses it finds: the first one that does not refuse at once.
    std::optional<Failure> failure;
    // brokerAddresses_ is never empty here, because lookUpBroker fails on an empty answer. Only an
    // immediate error moves on to the next address; a failure that comes later arrives through
    // onConnect or onDisconnect.
    for (const auto& address : brokerAddresses_) {
        const int result = mosquitto_connect_async(handle_.get(), address.c_str(), broker_.port, keepAliveSeconds_);
        if (result == MOSQ_ERR_SUCCESS) {
            return std::nullopt;
        }
        // Only the last error is kept: when two addresses both fail, the second one's reason is
        // reported.
        failure = Failure {PushMessagingErrorConnectionFailed, describeResult(result)};
    }
    return failure;
}

std::optional<MqttSession::Failure> MqttSession::awaitSubscription(std::stop_token stop, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    // wait_until returns false when neither subscribed_ nor failure_ was set by the deadline or by
    // a stop, and this is reported as a timeout.
    if (!changed_.wait_until(lock, stop, deadline, [this] { return subscribed_ || failure_; })) {
        return Failure {PushMessagingErrorTimedOut, "no answer within " + timeoutText()};
    }
    return failure_;
}

void MqttSession::stopNetwork()
{
    // The exchange turns a second call into a no-op, so both the failure path and the destructor
    // can call this.
    if (!std::exchange(networkRunning_, false)) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // closed_ is reset before disconnecting, so awaitClose waits for this disconnect's
        // callback and not for an earlier one.
        closed_ = false;
    }
    // Without a socket the network thread notices the disconnect at once.
    const bool hadSocket = mosquitto_disconnect(handle_.get()) != MOSQ_ERR_NO_CONN;
    // A TCP connect that the network never answers keeps the thread waiting for minutes;
    // then only cancelling it ends the session.
    const bool closedCleanly = !hadSocket || awaitClose();
    // The second argument cancels the thread when it did not close within closeGrace.
    mosquitto_loop_stop(handle_.get(), !closedCleanly);
    // linkUp_ is cleared here as well, because a cancelled thread may never run onDisconnect.
    linkUp_ = false;
}

bool MqttSession::awaitClose()
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, closeGrace, [this] { return closed_; });
}

void MqttSession::failWhileConnecting(Failure failure)
{
    {
        std::lock_guard lock(mutex_);
        // The first outcome wins. Once the session is subscribed or has failed, later errors, such
        // as the disconnect that follows a refusal, are not recorded.
        if (subscribed_ || failure_) {
            return;
        }
        failure_ = std::move(failure);
    }
    changed_.notify_all();
}

std::shared_ptr<NSError> MqttSession::errorFor(const Failure& failure) const
{
    // Example of the text: "Could not connect to the broker at host:8883: " followed by the
    // reason.
    return std::make_shared<NSError>(std::string(pushMessagingErrorDomain), failure.code,
        "Could not connect to the broker at " + broker_.host + ":" + std::to_string(broker_.port) + ": " + failure.reason);
}

void MqttSession::onConnect(mosquitto* handle, void* context, int result)
{
    auto& session = *static_cast<MqttSession*>(context);
    // A non-zero CONNACK code means the broker refused the connection; mosquitto_connack_string
    // gives its text.
    if (result != 0) {
        session.failWhileConnecting({PushMessagingErrorRefused, mosquitto_connack_string(result)});
        return;
    }
    // A clean session forgets the subscription, so every (re)connect makes it again.
    int messageId = 0;
    if (const int subscribed = mosquitto_subscribe(handle, &messageId, session.topic_.c_str(), subscriptionQos);
        subscribed != MOSQ_ERR_SUCCESS) {
        session.failWhileConnecting({PushMessagingErrorConnectionFailed, "cannot subscribe: " + describeResult(subscribed)});
        return;
    }
    std::lock_guard lock(session.mutex_);
    // onSubscribe matches its acknowledgement against this id and ignores any other.
    session.subscriptionMessageId_ = messageId;
}

void MqttSession::onSubscribe(mosquitto*, void* context, int messageId, int count, const int* grantedQos)
{
    auto& session = *static_cast<MqttSession*>(context);
    // A refusal is checked before the id is matched.
    if (count < 1 || grantedQos[0] >= subscriptionRefused) {
        session.failWhileConnecting({PushMessagingErrorRefused, "the broker refused the subscription to " + session.topic_});
        return;
    }
    {
        std::lock_guard lock(session.mutex_);
        if (session.subscriptionMessageId_ != messageId) {
            return;
        }
        session.subscribed_ = true;
    }
    // The link counts as up only after the subscription, so after a reconnect by libmosquitto it
    // reads as down until it has subscribed again.
    session.linkUp_ = true;
    session.changed_.notify_all();
}

void MqttSession::onDisconnect(mosquitto*, void* context, int result)
{
    auto& session = *static_cast<MqttSession*>(context);
    session.linkUp_ = false;
    // MOSQ_ERR_SUCCESS means the disconnect was asked for. Any other result is a drop: while
    // connecting it becomes the attempt's failure, and later failWhileConnecting ignores it.
    if (result != MOSQ_ERR_SUCCESS) {
        session.failWhileConnecting({PushMessagingErrorConnectionFailed, describeResult(result)});
    }
    {
        std::lock_guard lock(session.mutex_);
        // closed_ is set on every disconnect, which lets awaitClose in stopNetwork finish.
        session.closed_ = true;
    }
    session.changed_.notify_all();
}

void MqttSession::onMessage(mosquitto*, void* context, const mosquitto_message* message)
{
    auto& session = *static_cast<MqttSession*>(context);
    // Only this exact topic: a wildcard in the prefix, or the broker itself, may bring others.
    if (message->topic == nullptr || message->topic != session.topic_) {
        Console::logError("Push message ignored: not on this device's topic");
        return;
    }
    const auto* payload = static_cast<const char*>(message->payload);
    // A null payload is passed on as an empty view. The view refers to the message's own buffer,
    // so a receiver must copy whatever it keeps after the call.
    session.events_.messageArrived(std::string_view(payload, payload == nullptr ? 0 : static_cast<std::size_t>(message->payloadlen)));
}
