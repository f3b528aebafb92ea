#include "platform/services/MqttSession.h"
#include "platform/services/PushMessaging.h"
#include "support/MosquittoBroker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

ServicesConfiguration configurationFor(const std::string& host, std::uint16_t port)
{
    ServicesConfiguration configuration;
    configuration.broker.host = host;
    configuration.broker.port = port;
    configuration.broker.topicPrefix = "astro-vane/devices/";
    return configuration;
}

// A resolver like one whose DNS server never answers: it blocks until the test ends.
class SilentResolver {
public:
    ~SilentResolver()
    {
        {
            std::lock_guard lock(gate_->mutex);
            gate_->released = true;
        }
        gate_->opened.notify_all();
    }

    AddressLookup::Resolver resolver() const
    {
        return [gate = gate_](const std::string&) {
            std::unique_lock lock(gate->mutex);
            ++gate->calls;
            gate->opened.wait(lock, [&] { return gate->released; });
            return AddressLookup::Answer {{}, "released"};
        };
    }

    int calls() const
    {
        std::lock_guard lock(gate_->mutex);
        return gate_->calls;
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool released = false;
        int calls = 0;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// The first outcome of a session, as a future.
struct FirstOutcome {
    std::promise<std::shared_ptr<NSError>> promise;
    std::future<std::shared_ptr<NSError>> future = promise.get_future();

    MqttSession::Events events()
    {
        return {[this](std::shared_ptr<NSError> error) { promise.set_value(std::move(error)); }, [](std::string_view) {}};
    }
};

TEST(MqttSessionLookup, AResolverThatNeverAnswersCostsTheConnectTimeoutAndNeverHoldsUpTheEnd)
{
    const SilentResolver silent;
    FirstOutcome outcome;
    const auto started = Clock::now();
    auto session = std::make_unique<MqttSession>(configurationFor("broker.example", 1883), "client", "astro-vane/devices/t",
        outcome.events(), silent.resolver());

    ASSERT_EQ(outcome.future.wait_for(10s), std::future_status::ready) << "no outcome while the lookup hangs";
    const auto firstOutcomeAfter = Clock::now() - started;
    const auto error = outcome.future.get();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), PushMessagingErrorTimedOut);
    EXPECT_THAT(error->localizedDescription(), testing::HasSubstr("no address for broker.example within 5 seconds"));
    EXPECT_LT(firstOutcomeAfter, 7s);

    // The retry after a second waits for the same lookup instead of starting another one.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(silent.calls(), 1);

    const auto ending = Clock::now();
    session.reset();
    EXPECT_LT(Clock::now() - ending, 1s) << "destroying the session waited for the lookup";
}

TEST(MqttSessionLookup, LibmosquittoConnectsToTheAddressFoundNeverToTheName)
{
    const MosquittoBroker broker;
    FirstOutcome outcome;
    std::vector<std::string> namesAsked;
    std::mutex namesMutex;
    // An unresolvable name: only this resolver knows where it points.
    const MqttSession session(configurationFor("broker.invalid", broker.port()), "client", "astro-vane/devices/t", outcome.events(),
        [&](const std::string& host) {
            std::lock_guard lock(namesMutex);
            namesAsked.push_back(host);
            return AddressLookup::Answer {{broker.host()}, {}};
        });

    ASSERT_EQ(outcome.future.wait_for(10s), std::future_status::ready);
    const auto error = outcome.future.get();
    EXPECT_EQ(error, nullptr) << error->description();
    std::lock_guard lock(namesMutex);
    EXPECT_THAT(namesAsked, testing::ElementsAre("broker.invalid"));
}

}
