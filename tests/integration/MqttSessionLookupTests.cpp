/*
 * Integration tests for how MqttSession turns the broker's host name into an address through a
 * resolver passed as its last constructor argument, before libmosquitto connects. SilentResolver
 * models a lookup that blocks until the SilentResolver object is destroyed. FirstOutcome turns the
 * session's connect callback into a future that each test waits on for at most ten seconds before
 * checking the error. BrokerCertificate uses openssl to build a throwaway CA and a broker
 * certificate, so a mosquitto TLS listener can show that the certificate is checked against the
 * configured name while the connection uses the resolved address.
 */
#include "platform/services/MqttSession.h"
#include "platform/services/PushMessaging.h"
#include "support/MosquittoBroker.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Sets only the broker host, port and topic prefix; every other field keeps the default from
// ServicesConfiguration's constructor.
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
    // Releases every lookup that is still waiting so the session's lookup thread can return. The
    // Gate outlives this object because each resolver lambda holds its own shared_ptr to it.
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
        // Captures the Gate by value rather than this, so a lookup still blocked after the
        // SilentResolver is gone touches live state. Each call counts itself, waits for release,
        // and then answers with an empty address list and "released" as the answer's second
        // member.
        return [gate = gate_](const std::string&) {
            std::unique_lock lock(gate->mutex);
            ++gate->calls;
            // The predicate form returns at once if release came before the wait, and it also
            // absorbs spurious wakeups.
            gate->opened.wait(lock, [&] { return gate->released; });
            return AddressLookup::Answer {{}, "released"};
        };
    }

    // Read under the same mutex the lookup thread uses to increment the count.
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
    // Taken once at construction. std::promise::set_value throws std::future_error on a second
    // call, so only the first connect outcome may reach this promise.
    std::future<std::shared_ptr<NSError>> future = promise.get_future();

    MqttSession::Events events()
    {
        // Captures this, so the FirstOutcome must be declared before the session and therefore
        // destroyed after it. Messages are discarded.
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

    // Ten seconds leaves room above the five-second lookup limit that the expected message names.
    ASSERT_EQ(outcome.future.wait_for(10s), std::future_status::ready) << "no outcome while the lookup hangs";
    const auto firstOutcomeAfter = Clock::now() - started;
    const auto error = outcome.future.get();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), PushMessagingErrorTimedOut);
    EXPECT_THAT(error->localizedDescription(), testing::HasSubstr("no address for broker.example within 5 seconds"));
    // Five seconds of lookup limit plus two of slack, so waiting twice for the limit (about ten
    // seconds) would fail here.
    EXPECT_LT(firstOutcomeAfter, 7s);

    // The retry after a second waits for the same lookup instead of starting another one.
    std::this_thread::sleep_for(1500ms);
    // After 1.5 s the one-second retry has happened, so a second lookup would make this count 2.
    EXPECT_EQ(silent.calls(), 1);

    const auto ending = Clock::now();
    // The lookup thread is still blocked at this point. silent is declared first, so it is
    // destroyed last and releases that thread only after this timing check.
    session.reset();
    EXPECT_LT(Clock::now() - ending, 1s) << "destroying the session waited for the lookup";
}

TEST(MqttSessionLookup, LibmosquittoConnectsToTheAddressFoundNeverToTheName)
{
    const MosquittoBroker broker;
    FirstOutcome outcome;
    std::vector<std::string> namesAsked;
    // The resolver runs on the session's thread, so namesAsked is guarded both there and when it
    // is read below.
    std::mutex namesMutex;
    // An unresolvable name: only this resolver knows where it points.
    const MqttSession session(configurationFor("broker.invalid", broker.port()), "client", "astro-vane/devices/t", outcome.events(),
        [&](const std::string& host) {
            std::lock_guard lock(namesMutex);
            namesAsked.push_back(host);
            // Maps the name to the live broker's host. Success therefore proves the connection
            // used this answer.
            return AddressLookup::Answer {{broker.host()}, {}};
        });

    ASSERT_EQ(outcome.future.wait_for(10s), std::future_status::ready);
    const auto error = outcome.future.get();
    EXPECT_EQ(error, nullptr) << error->description();
    std::lock_guard lock(namesMutex);
    // Exactly one lookup, made for the configured name as given.
    EXPECT_THAT(namesAsked, testing::ElementsAre("broker.invalid"));
}


// A test CA and a broker certificate for broker.test signed by it, made by the openssl command.
class BrokerCertificate {
public:
    BrokerCertificate()
    {
        // Runs in the temporary directory and sends all openssl output to openssl.log. The
        // certificates are valid for two days, and the broker's subjectAltName is DNS:broker.test,
        // which is the name a TLS client compares against.
        const auto command = "cd '" + directory_.path().string() + "' && { "
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA && "
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout broker.key -out broker.csr -subj /CN=broker.test && "
            "echo subjectAltName=DNS:broker.test > names && "
            "openssl x509 -req -in broker.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out broker.pem -days 2 -extfile names; } >openssl.log 2>&1";
        // A nonzero shell status throws, so the test errors out before any broker starts.
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("openssl could not make the test certificates");
        }
        // A broker started as root reads its key as the user mosquitto.
        std::filesystem::permissions(directory_.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read
                | std::filesystem::perms::group_exec | std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
        // The directory becomes 755 so other users can reach into it, and only read permission for
        // others is added to the key.
        std::filesystem::permissions(directory_.path() / "broker.key", std::filesystem::perms::others_read, std::filesystem::perm_options::add);
    }

    std::filesystem::path caFile() const { return directory_.path() / "ca.pem"; }
    // mosquitto.conf lines for a TLS listener on this port that presents the certificate.
    std::string listener(std::uint16_t port) const
    {
        return "listener " + std::to_string(port) + " 127.0.0.1\n" + "cafile " + caFile().string() + "\n" + "certfile "
            + (directory_.path() / "broker.pem").string() + "\n" + "keyfile " + (directory_.path() / "broker.key").string();
    }

private:
    TemporaryDirectory directory_;
};

// libmosquitto connects to the numeric address; the certificate is still checked against the name,
// and the CA file is read by the session, never opened blocking by libmosquitto.
TEST(MqttSessionLookup, TlsChecksTheBrokersCertificateAgainstItsNameNotItsAddress)
{
    const BrokerCertificate certificate;
    const TemporaryDirectory folder;
    // Opening a FIFO for reading blocks until a writer appears. A CA path that names this FIFO
    // therefore shows whether the session checks the file type before it reads the file.
    ASSERT_EQ(mkfifo((folder.path() / "ca.fifo").c_str(), 0600), 0);
    const auto tlsPort = MosquittoBroker::unusedLoopbackPort();
    const MosquittoBroker broker(certificate.listener(tlsPort));
    struct Case {
        const char* host;
        std::filesystem::path caFile;
        // None when the session subscribes.
        const char* problem;
    };
    const Case cases[] = {
        {"broker.test", certificate.caFile(), nullptr},
        {"other.test", certificate.caFile(), "Could not connect to the broker at other.test"},
        // Replaced since the configuration was read.
        {"broker.test", folder.path() / "ca.fifo", "is not a regular file"},
    };
    for (const auto& [host, caFile, problem] : cases) {
        SCOPED_TRACE(host + (" with " + caFile.string()));
        auto configuration = configurationFor(host, tlsPort);
        configuration.broker.tlsCaFile = caFile;
        FirstOutcome outcome;
        // Each session is destroyed at the end of its iteration, before the next case connects.
        const MqttSession session(configuration, std::string("client-") + host, "astro-vane/devices/t", outcome.events(),
            [](const std::string&) { return AddressLookup::Answer {{"127.0.0.1"}, {}}; });
        ASSERT_EQ(outcome.future.wait_for(10s), std::future_status::ready);
        const auto error = outcome.future.get();
        if (problem == nullptr) {
            EXPECT_EQ(error, nullptr) << error->description() << broker.log();
        } else {
            ASSERT_NE(error, nullptr);
            EXPECT_THAT(error->localizedDescription(), testing::HasSubstr(problem));
        }
    }
}
}
