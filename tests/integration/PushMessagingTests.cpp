/*
 * Integration tests of PushMessaging, whose connects go through an MqttSession, and of MqttSession
 * on its own, run against a local mosquitto broker or against listeners that refuse or never
 * answer. Completions and deliveries are observed on the main run loop. startConnecting records
 * each completion in a shared ConnectOutcome, runUntilCompleted spins NSRunLoop until all of them
 * have run, and AppSide collects notification user-info and console lines. StandardErrorInAFile
 * redirects descriptor 2 to a file so that lines written by other threads can be polled. In the
 * fixture tests, the broker and ServicesTestEnvironment are built before SetUp configures
 * AppServices.
 */
#include "support/FileText.h"
#include "support/MosquittoBroker.h"
#include "support/ServicesTestEnvironment.h"
#include "support/TemporaryDirectory.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RemoteNotifications.h"
#include "platform/services/AppServices.h"
#include "platform/services/MqttSession.h"
#include "platform/services/PushMessaging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace {
using namespace std::chrono_literals;
using testing::HasSubstr;

// Limit for connect completions to arrive.
constexpr auto completionTimeout = 10s;
// Limit for notifications and standard-error lines to arrive.
constexpr auto deliveryTimeout = 5s;

// Counts how often one connect completion runs; shared so that a late call stays harmless.
struct ConnectOutcome {
    // A count rather than a flag, so that a test can assert the completion ran exactly once.
    int calls = 0;
    std::shared_ptr<NSError> error;
};

// Returns before the completion runs, because completions are delivered through the main run loop.
// calls stays 0 until that loop runs.
std::shared_ptr<ConnectOutcome> startConnecting()
{
    auto outcome = std::make_shared<ConnectOutcome>();
    PushMessaging::messaging().connectWithCompletion([outcome](std::shared_ptr<NSError> error) {
        ++outcome->calls;
        outcome->error = std::move(error);
    });
    return outcome;
}

// Returns false if any outcome has not completed within ten seconds. An empty list counts as
// completed at once, because all_of of nothing is true.
bool runUntilCompleted(const std::vector<std::shared_ptr<ConnectOutcome>>& outcomes)
{
    return NSRunLoop::mainRunLoop().runUntil(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome->calls > 0; }); },
        completionTimeout);
}

// A missing completion is a non-fatal failure here. The returned error is null on success.
std::shared_ptr<NSError> connectAndWait()
{
    const auto outcome = startConnecting();
    EXPECT_TRUE(runUntilCompleted({outcome})) << "the connect completion never ran";
    return outcome->error;
}

// Records the push notifications and console lines that reach the app.
class AppSide {
public:
    // The observer block and the console sink both capture this, which is why copying is deleted
    // below. The sink that was in place before is kept so the destructor can restore it.
    AppSide()
        : observation_(NSNotificationCenter::defaultCenter().addObserverForNameObjectUsingBlock(
            std::string(remoteNotificationReceivedNotification), nullptr,
            [this](const auto& notification) { notifications.push_back(notification->userInfo()); }))
        , previousSink_(Console::setSink([this](std::string_view line) { consoleLines.emplace_back(line); }))
    {
    }
    // Restores the earlier sink and removes the observer, so no later test writes into a destroyed
    // AppSide.
    ~AppSide()
    {
        Console::setSink(previousSink_);
        NSNotificationCenter::defaultCenter().removeObserver(observation_);
    }
    AppSide(const AppSide&) = delete;
    AppSide& operator=(const AppSide&) = delete;

    // count is cumulative. notifications only grows unless a test clears it.
    bool runUntilNotifications(std::size_t count)
    {
        return NSRunLoop::mainRunLoop().runUntil([&] { return notifications.size() >= count; }, deliveryTimeout);
    }

    std::vector<nlohmann::json> notifications;
    std::vector<std::string> consoleLines;

private:
    std::shared_ptr<NSObject> observation_;
    Console::Sink previousSink_;
};

// Standard error goes to a file while it lives, so that a test can wait for what other threads write there.
class StandardErrorInAFile {
public:
    // saved_ is a duplicate of the real standard error and is restored by the destructor. path_ is
    // ready before the constructor body runs because members are initialised in declaration order:
    // directory_, then path_, then saved_.
    StandardErrorInAFile()
        : saved_(::dup(STDERR_FILENO))
    {
        // The temporary descriptor is closed once dup2 has copied it onto descriptor 2.
        const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~StandardErrorInAFile()
    {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StandardErrorInAFile(const StandardErrorInAFile&) = delete;
    StandardErrorInAFile& operator=(const StandardErrorInAFile&) = delete;

    std::vector<std::string> lines() const { return fileLines(path_); }

    // Rereads the whole file every 10 ms for up to five seconds. It returns as soon as at least
    // count lines exist, so extra lines must be caught by a later check of lines().
    bool waitForLines(std::size_t count) const
    {
        for (const auto deadline = std::chrono::steady_clock::now() + deliveryTimeout; std::chrono::steady_clock::now() < deadline;) {
            if (lines().size() >= count) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    TemporaryDirectory directory_;
    std::filesystem::path path_ = directory_.path() / "stderr";
    int saved_;
};

class PushMessagingTest : public testing::Test {
protected:
    // Running pending work before configure empties the queue. Running it after lets whatever
    // configure posted finish before the test body starts.
    void SetUp() override
    {
        NSRunLoop::mainRunLoop().runPending();
        AppServices::configure();
        NSRunLoop::mainRunLoop().runPending();
    }

    // Declaration order matters: environment is built from broker, and app, built last, is
    // destroyed first so it unhooks before the services go.
    MosquittoBroker broker;
    ServicesTestEnvironment environment {broker};
    AppSide app;
};

TEST_F(PushMessagingTest, ConnectSubscribesAndCompletesOnTheMainRunLoop)
{
    const auto outcome = startConnecting();
    // Zero here shows the completion was posted to the run loop instead of being called inside
    // connect.
    EXPECT_EQ(outcome->calls, 0) << "completed inside connect";
    ASSERT_TRUE(runUntilCompleted({outcome}));
    EXPECT_EQ(outcome->error, nullptr) << outcome->error->description();
    EXPECT_TRUE(PushMessaging::messaging().isConnected());
}

TEST_F(PushMessagingTest, JsonObjectArrivesAsNotificationWithThePayload)
{
    ASSERT_EQ(connectAndWait(), nullptr);
    const nlohmann::json payload = {{"aps", {{"alert", "Mercury turns direct"}}}, {"sign", "aries"}, {"day", 12}};

    broker.publish(ServicesTestEnvironment::deviceTopic(), payload.dump());
    ASSERT_TRUE(app.runUntilNotifications(1));
    // The notification's user info must equal the published object exactly.
    EXPECT_EQ(nlohmann::json(app.notifications), nlohmann::json::array({payload}));
    EXPECT_TRUE(app.consoleLines.empty());
}

TEST_F(PushMessagingTest, MessageThatIsNotAnObjectIsReportedOnStderrAndTheConnectionStays)
{
    ASSERT_EQ(connectAndWait(), nullptr);
    const auto topic = ServicesTestEnvironment::deviceTopic();
    const nlohmann::json payload = {{"sign", "leo"}};

    // Captures standard error for the two rejected messages that come first.
    testing::internal::CaptureStderr();
    // An array is valid JSON but not an object. The next publish sends text that does not parse.
    // The object published last shows the connection still delivers afterwards.
    broker.publish(topic, "[1, 2, 3]");
    broker.publish(topic, "Mercury \x1b[31m turns");
    broker.publish(topic, payload.dump());
    const bool delivered = app.runUntilNotifications(1);
    const auto errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(nlohmann::json(app.notifications), nlohmann::json::array({payload}));
    // One line per rejected message, in publish order, and nothing else.
    EXPECT_EQ(errors, "astro-vane: Push message ignored: not a JSON object\nastro-vane: Push message ignored: not JSON\n");
    EXPECT_TRUE(app.consoleLines.empty()) << "standard output carries only the application's own lines";
    EXPECT_TRUE(PushMessaging::messaging().isConnected());
}

// The main run loop takes nothing while the messages come in, as if the application were busy.
TEST_F(PushMessagingTest, MessagesBeyondWhatMayWaitForTheMainRunLoopAreIgnoredWithALineEach)
{
    ASSERT_EQ(connectAndWait(), nullptr);
    const auto topic = ServicesTestEnvironment::deviceTopic();
    // 1,000,000 'x' characters plus the 12 characters of the wrapper make 1,000,012 bytes.
    const std::string large = R"({"text": ")" + std::string(1'000'000, 'x') + R"("})";
    // The first flood reaches the count limit with tiny messages, the second the byte limit. The
    // division is an integer one: a limit of 8,000,000 bytes would allow 7 waiting messages.
    const std::pair<std::string, std::size_t> floods[] = {
        {R"({"n": 1})", PushMessaging::maximumWaitingMessages},
        {large, PushMessaging::maximumWaitingBytes / large.size()},
    };
    constexpr std::size_t ignored = 3;
    for (const auto& [payload, mayWait] : floods) {
        SCOPED_TRACE(payload.size());
        app.notifications.clear();
        {
            const StandardErrorInAFile errors;
            // The main run loop is not run inside this loop, so every message waits. Each of the
            // three beyond the limit should produce one line.
            for (std::size_t sent = 0; sent < mayWait + ignored; ++sent) {
                broker.publish(topic, payload);
            }
            ASSERT_TRUE(errors.waitForLines(ignored));
            EXPECT_EQ(errors.lines(), std::vector<std::string>(ignored, "astro-vane: Push message ignored: too many waiting"));
        }
        NSRunLoop::mainRunLoop().runPending();
        // Exactly the messages that were allowed to wait arrive.
        EXPECT_EQ(app.notifications.size(), mayWait);

        // Once taken, they no longer count.
        broker.publish(topic, R"({"after": "flood"})");
        // The count includes the flood, because notifications was cleared only at the start of
        // this pass.
        ASSERT_TRUE(app.runUntilNotifications(mayWait + 1));
        EXPECT_EQ(app.notifications.back(), nlohmann::json::parse(R"({"after": "flood"})"));
    }
}

TEST_F(PushMessagingTest, ConnectsInARowEachCompleteOnceOnOneSession)
{
    // Both connects start before either completes, and a third starts once the session is
    // connected.
    const auto first = startConnecting();
    const auto second = startConnecting();
    ASSERT_TRUE(runUntilCompleted({first, second}));
    const auto whileConnected = startConnecting();
    ASSERT_TRUE(runUntilCompleted({whileConnected}));
    for (const auto& outcome : {first, second, whileConnected}) {
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_EQ(outcome->error, nullptr) << outcome->error->description();
    }

    // A second session would reuse the client id, and the broker would drop the first one.
    EXPECT_THAT(broker.log(), testing::Not(HasSubstr("already connected")));
    const auto topic = ServicesTestEnvironment::deviceTopic();
    broker.publish(topic, R"({"n": 1})");
    broker.publish(topic, R"({"n": 2})");
    ASSERT_TRUE(app.runUntilNotifications(2));
    EXPECT_EQ(nlohmann::json(app.notifications), nlohmann::json::parse(R"([{"n": 1}, {"n": 2}])"));
    // Runs the loop again so that a late, duplicate completion would show up in the total below.
    NSRunLoop::mainRunLoop().runPending();
    EXPECT_EQ(first->calls + second->calls + whileConnected->calls, 3);
}

TEST_F(PushMessagingTest, DisconnectWhileConnectingCompletesEachPendingConnectOnce)
{
    const auto first = startConnecting();
    const auto second = startConnecting();
    // Called before the run loop has delivered either completion.
    PushMessaging::messaging().disconnect();
    ASSERT_TRUE(runUntilCompleted({first, second}));
    for (const auto& outcome : {first, second}) {
        EXPECT_EQ(outcome->calls, 1);
        ASSERT_NE(outcome->error, nullptr);
        // Both pending completions get Disconnected, each exactly once.
        EXPECT_EQ(outcome->error->code(), PushMessagingErrorDisconnected);
    }
    EXPECT_FALSE(PushMessaging::messaging().isConnected());
}

TEST_F(PushMessagingTest, NothingIsDeliveredAfterDisconnect)
{
    ASSERT_EQ(connectAndWait(), nullptr);
    const auto topic = ServicesTestEnvironment::deviceTopic();

    // Hold the message on the main run loop, as if the app were busy when it came in.
    std::atomic<int> posts = 0;
    // The hook counts each wakeup of the main run loop, while the message stays queued because the
    // loop is not run.
    NSRunLoop::mainRunLoop().setWakeup([&] { ++posts; });
    broker.publish(topic, R"({"sent": "before disconnect"})");
    const auto deadline = std::chrono::steady_clock::now() + deliveryTimeout;
    while (posts == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    // Removes the hook so that later posts do not touch posts after this scope.
    NSRunLoop::mainRunLoop().setWakeup(nullptr);
    ASSERT_GT(posts, 0) << "the message never reached the client";

    PushMessaging::messaging().disconnect();
    EXPECT_FALSE(PushMessaging::messaging().isConnected());
    broker.publish(topic, R"({"sent": "while disconnected"})");
    // Runs the message that was queued before the disconnect and any message that arrived
    // afterwards. Neither may become a notification.
    NSRunLoop::mainRunLoop().runPending();
    EXPECT_TRUE(app.notifications.empty());

    // A new session gets what is sent from then on, and only that.
    ASSERT_EQ(connectAndWait(), nullptr);
    broker.publish(topic, R"({"sent": "after reconnect"})");
    ASSERT_TRUE(app.runUntilNotifications(1));
    EXPECT_EQ(nlohmann::json(app.notifications), nlohmann::json::parse(R"([{"sent": "after reconnect"}])"));
}

// Mosquitto sends only what the subscription names, so a wildcard stands in here for a broker
// that sends anything: the session hands over only the messages on its topic itself.
TEST(MqttSessionWithBroker, AMessageOnAnotherTopicIsIgnoredWithALine)
{
    MosquittoBroker broker;
    const auto configuration = ServicesConfiguration::fromJson(ServicesTestEnvironment::configurationFor(broker.host(), broker.port()));
    // Declared before the session, so standard error is already redirected when the session's
    // thread starts and is restored only after the session is destroyed.
    const StandardErrorInAFile errors;
    std::promise<std::shared_ptr<NSError>> connected;
    std::atomic<int> delivered = 0;
    // The connect callback sets the promise once. The message callback only counts, so any
    // handover shows as a nonzero count.
    MqttSession session(configuration, "other-topic-test", "astro-vane/+/device",
        {[&](std::shared_ptr<NSError> error) { connected.set_value(std::move(error)); }, [&](std::string_view) { ++delivered; }});
    auto outcome = connected.get_future();
    ASSERT_EQ(outcome.wait_for(completionTimeout), std::future_status::ready);
    ASSERT_EQ(outcome.get(), nullptr);

    // This topic matches the wildcard subscription but is not literally equal to the session's
    // topic string.
    broker.publish("astro-vane/devices/device", R"({"gcm.message_id": "0:elsewhere"})");
    ASSERT_TRUE(errors.waitForLines(1));
    EXPECT_EQ(errors.lines(), std::vector<std::string> {"astro-vane: Push message ignored: not on this device's topic"});
    EXPECT_EQ(delivered, 0);
}

TEST(PushMessagingWithoutBroker, ConnectionRefusedIsAnErrorNamingTheBroker)
{
    // Nothing listens on this port, so the connect is refused at once.
    const auto port = MosquittoBroker::unusedLoopbackPort();
    ServicesTestEnvironment environment {ServicesTestEnvironment::configurationFor("127.0.0.1", port)};
    AppServices::configure();

    const auto error = connectAndWait();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), pushMessagingErrorDomain);
    EXPECT_EQ(error->code(), PushMessagingErrorConnectionFailed);
    // The exact text names the host and port and appends the system's reason.
    EXPECT_EQ(error->localizedDescription(),
        "Could not connect to the broker at 127.0.0.1:" + std::to_string(port) + ": Connection refused");
    EXPECT_FALSE(PushMessaging::messaging().isConnected());

    // The failed session is gone: a second attempt is a fresh one and fails the same way.
    const auto again = connectAndWait();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->code(), PushMessagingErrorConnectionFailed);
}

TEST(PushMessagingWithoutBroker, ABrokerThatComesUpAfterTheFailureIsUsedWithoutAnotherCompletion)
{
    const auto port = MosquittoBroker::unusedLoopbackPort();
    ServicesTestEnvironment environment {ServicesTestEnvironment::configurationFor("127.0.0.1", port)};
    AppServices::configure();
    AppSide app;
    const auto outcome = startConnecting();
    ASSERT_TRUE(runUntilCompleted({outcome}));
    ASSERT_NE(outcome->error, nullptr);

    // Starts the broker on the port where the connect just failed.
    MosquittoBroker broker(port);
    const auto deadline = std::chrono::steady_clock::now() + completionTimeout;
    // Publishes again every 200 ms, because a message sent before the session has subscribed may
    // reach nobody.
    while (app.notifications.empty() && std::chrono::steady_clock::now() < deadline) {
        broker.publish(ServicesTestEnvironment::deviceTopic(), R"({"sign": "virgo"})");
        NSRunLoop::mainRunLoop().runUntil([&] { return !app.notifications.empty(); }, 200ms);
    }
    ASSERT_FALSE(app.notifications.empty()) << "the broker that came up later was never used";
    EXPECT_EQ(app.notifications.front(), nlohmann::json::parse(R"({"sign": "virgo"})"));
    EXPECT_TRUE(PushMessaging::messaging().isConnected());
    // The later reconnection delivers messages without running the completion a second time.
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_TRUE(app.consoleLines.empty());
}

TEST(PushMessagingWithoutBroker, RefusedCredentialsAreAnErrorThatKeepsThePasswordSecret)
{
    // Added to the broker's configuration, this makes the broker refuse clients without
    // credentials.
    MosquittoBroker broker("allow_anonymous false\n");
    auto configuration = ServicesTestEnvironment::configurationFor(broker.host(), broker.port());
    configuration["broker"]["username"] = "astro";
    configuration["broker"]["password"] = "hunter2-secret";
    ServicesTestEnvironment environment {configuration};
    AppServices::configure();

    const auto error = connectAndWait();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), PushMessagingErrorRefused);
    EXPECT_THAT(error->description(), HasSubstr("not authorised"));
    // The error's description must not contain the configured password.
    EXPECT_THAT(error->description(), testing::Not(HasSubstr("hunter2")));
}

// A loopback listener that never speaks MQTT. With a full backlog the kernel drops new
// connection attempts, so a client's TCP connect stays pending.
class SilentListener {
public:
    // Binding with a zeroed address picks a free loopback port, which getsockname then reads back.
    // Any failure throws. A listener that accepts gets a backlog of 8. One that never accepts gets
    // a backlog of 0, which the three fillers then fill.
    explicit SilentListener(bool acceptsConnections)
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket_, acceptsConnections ? 8 : 0) != 0
            || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on the loopback interface");
        }
        port_ = ntohs(address.sin_port);
        if (!acceptsConnections) {
            // Non-blocking connects return at once even while still pending, so filling the
            // backlog cannot hang the constructor.
            fillBacklog(address);
        }
    }
    ~SilentListener()
    {
        for (const int filler : fillers_) {
            ::close(filler);
        }
        ::close(socket_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::uint16_t port() const { return port_; }

private:
    void fillBacklog(const sockaddr_in& address)
    {
        for (int& filler : fillers_) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
    }

    int socket_;
    std::uint16_t port_ = 0;
    // Stay -1 when the backlog is not filled. close(-1) then fails with EBADF and has no other
    // effect.
    std::array<int, 3> fillers_ {-1, -1, -1};
};

// The parameter is true for a listener that accepts connections but never answers, and false for
// one that never accepts.
class PushMessagingSilentBroker : public testing::TestWithParam<bool> {};

TEST_P(PushMessagingSilentBroker, TimesOutAndReleasesTheSession)
{
    SilentListener listener(GetParam());
    ServicesTestEnvironment environment {ServicesTestEnvironment::configurationFor("127.0.0.1", listener.port())};
    AppServices::configure();

    const auto error = connectAndWait();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), PushMessagingErrorTimedOut);
    // The timeout message names the address and port that were tried.
    EXPECT_THAT(error->localizedDescription(), HasSubstr("127.0.0.1:" + std::to_string(listener.port())));
    EXPECT_FALSE(PushMessaging::messaging().isConnected());
}

// The old close waited on the main thread for the network thread, up to its grace of a second.
TEST_P(PushMessagingSilentBroker, DisconnectDuringTheConnectReturnsAtOnce)
{
    SilentListener listener(GetParam());
    ServicesTestEnvironment environment {ServicesTestEnvironment::configurationFor("127.0.0.1", listener.port())};
    AppServices::configure();
    const auto outcome = startConnecting();
    // Gives the session time to be in the middle of its connect when disconnect is called.
    std::this_thread::sleep_for(200ms);

    const auto start = std::chrono::steady_clock::now();
    PushMessaging::messaging().disconnect();
    const auto took = std::chrono::steady_clock::now() - start;

    // Disconnect must return without waiting for the network thread.
    EXPECT_LT(took, 100ms);
    ASSERT_TRUE(runUntilCompleted({outcome}));
    // Disconnected, not TimedOut: the disconnect ends the pending connect.
    EXPECT_EQ(outcome->error->code(), PushMessagingErrorDisconnected);
}

INSTANTIATE_TEST_SUITE_P(Listeners, PushMessagingSilentBroker, testing::Values(true, false),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "AcceptsButNeverAnswers" : "NeverAccepts"; });
}
