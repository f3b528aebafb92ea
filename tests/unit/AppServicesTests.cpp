/*
 * Checks that every way of leaving the services unconfigured behaves alike. When configure runs,
 * it writes exactly one stderr line that names the problem and never the password. No token or
 * authentication client exists afterwards. A push connect fails with the not-configured error,
 * delivered later on the main run loop. Each case breaks the written configuration in its own way
 * first.
 */
#include "support/ServicesTestEnvironment.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/services/AppServices.h"
#include "platform/services/Authentication.h"
#include "platform/services/InstanceIdentity.h"
#include "platform/services/PushMessaging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

#include <sys/stat.h>

namespace {
using namespace std::chrono_literals;
using testing::HasSubstr;

// Placed in the password field so the test can check that error reports never echo it.
constexpr const char* secret = "hunter2-secret";

struct UnconfiguredCase {
    const char* name;
    // How the test breaks the configuration; none: configure is never called.
    std::function<void(const ServicesTestEnvironment&)> breakConfiguration;
    const char* reportedProblem;
};

const UnconfiguredCase unconfiguredCases[] = {
    {"NeverConfigured", nullptr, nullptr},
    {"MissingFile", [](const auto& environment) { std::filesystem::remove(environment.configurationFile()); }, "cannot read"},
    {"MalformedFile",
        [](const auto& environment) {
            // The password string is left unterminated with an invalid escape, so parsing fails
            // just after the secret.
            environment.writeConfigurationText(std::string(R"({"broker": {"username": "u", "password": ")") + secret + "\\q");
        },
        "not valid JSON"},
    {"InvalidPort",
        [](const auto& environment) {
            // The JSON is valid but port 0 is rejected, so the failure comes from validation, not
            // parsing, and the message names the field.
            environment.writeConfigurationText(
                std::string(R"({"broker": {"host": "h", "port": 0, "topicPrefix": "p/", "username": "u", "password": ")") + secret + "\"}}");
        },
        "broker.port"},
    {"FolderInItsPlace",
        [](const auto& environment) {
            std::filesystem::remove(environment.configurationFile());
            std::filesystem::create_directory(environment.configurationFile());
        },
        "is not a regular file"},
    {"FifoInItsPlace",
        [](const auto& environment) {
            // Opening a FIFO for reading blocks until a writer appears, so this case expects
            // rejection as a non-regular file rather than a hang.
            std::filesystem::remove(environment.configurationFile());
            ::mkfifo(environment.configurationFile().c_str(), 0600);
        },
        "is not a regular file"},
    {"EndlessDevice", [](const auto&) { ::setenv("ASTRO_VANE_SERVICES_CONFIG", "/dev/zero", 1); }, "is not a regular file"},
    {"Oversized",
        [](const auto& environment) {
            // Valid JSON padded with maximumFileBytes spaces always exceeds the limit, so only the
            // size check can reject it.
            const auto valid = ServicesTestEnvironment::configurationFor("127.0.0.1", 1883).dump();
            environment.writeConfigurationText(valid + std::string(ServicesConfiguration::maximumFileBytes, ' '));
        },
        "is larger than 65536 bytes"},
};

class UnconfiguredServices : public testing::TestWithParam<UnconfiguredCase> {
protected:
    // Drains main-loop work queued by earlier tests so it cannot complete anything here.
    void SetUp() override { NSRunLoop::mainRunLoop().runPending(); }

    ServicesTestEnvironment environment {ServicesTestEnvironment::configurationFor("127.0.0.1", 1883)};
};

TEST_P(UnconfiguredServices, ReportOneLineOnStderrAndRefuseToConnect)
{
    std::vector<std::string> consoleLines;
    const auto previousSink = Console::setSink([&](std::string_view line) { consoleLines.emplace_back(line); });
    if (GetParam().breakConfiguration) {
        GetParam().breakConfiguration(environment);
        testing::internal::CaptureStderr();
        AppServices::configure();
        const auto errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_THAT(errors, HasSubstr(GetParam().reportedProblem));
        EXPECT_THAT(errors, testing::Not(HasSubstr(secret)));
    }
    EXPECT_FALSE(AppServices::isConfigured());
    EXPECT_FALSE(InstanceIdentity::instanceID().token().has_value());
    EXPECT_EQ(Authentication::defaultClient(), nullptr);

    std::optional<std::shared_ptr<NSError>> outcome;
    PushMessaging::messaging().connectWithCompletion([&](std::shared_ptr<NSError> error) { outcome = std::move(error); });
    // The completion must be queued, not called inside connect. runUntil then drives the main loop
    // for up to two seconds.
    EXPECT_FALSE(outcome.has_value()) << "completed inside connect, not on the main run loop";
    ASSERT_TRUE(NSRunLoop::mainRunLoop().runUntil([&] { return outcome.has_value(); }, 2s));
    ASSERT_NE(*outcome, nullptr);
    EXPECT_EQ((*outcome)->domain(), pushMessagingErrorDomain);
    EXPECT_EQ((*outcome)->code(), PushMessagingErrorNotConfigured);
    EXPECT_THAT((*outcome)->localizedDescription(), HasSubstr("not configured"));
    EXPECT_FALSE(PushMessaging::messaging().isConnected());
    EXPECT_TRUE(consoleLines.empty());
    Console::setSink(previousSink);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnconfiguredServices, testing::ValuesIn(unconfiguredCases),
    [](const testing::TestParamInfo<UnconfiguredCase>& info) { return std::string(info.param.name); });
}
