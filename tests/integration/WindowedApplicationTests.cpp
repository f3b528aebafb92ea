#include "support/ChildProcess.h"
#include "support/FileText.h"
#include "support/MosquittoBroker.h"
#include "support/ServicesTestEnvironment.h"
#include "support/TemporaryDirectory.h"
#include "support/XvfbServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

// The real executable with and without a screen: the run loop, the services and the termination
// signals behave the same either way.
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::HasSubstr;

const std::string noWindowLine = "no window can be shown";

std::filesystem::path applicationBinary()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "astro-vane";
}

// Sets an environment variable (none: removes it) until the object goes.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const std::optional<std::string>& value)
        : name_(name)
    {
        if (const char* previous = std::getenv(name)) {
            previous_ = previous;
        }
        set(value);
    }
    ~EnvironmentValue() { set(previous_); }

    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    void set(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> previous_;
};


bool waitForLine(const std::filesystem::path& file, const std::string& line)
{
    for (const auto deadline = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < deadline;) {
        const auto lines = fileLines(file);
        if (std::ranges::find(lines, line) != lines.end()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(ApplicationWithoutScreen, SaysOnceThatNoWindowCanBeShownAndRunsOnTheModel)
{
    MosquittoBroker broker;
    ServicesTestEnvironment services {broker};
    EnvironmentValue display("DISPLAY", std::nullopt);
    EnvironmentValue wayland("WAYLAND_DISPLAY", std::nullopt);
    TemporaryDirectory directory;
    const auto output = directory.path() / "output";
    ChildProcess app({applicationBinary().string()}, output);

    ASSERT_TRUE(waitForLine(output, "You are connected to FCM."));
    EXPECT_EQ(app.endWithSignal(SIGINT), 0);
    const auto lines = fileLines(output);
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) { return line.find(noWindowLine) != std::string::npos; }), 1);
    EXPECT_THAT(lines, Contains("APP ENTERS BACKGROUND MODE"));
}

class ApplicationInAWindow : public testing::TestWithParam<int> {
protected:
    static XvfbServer& xServer()
    {
        static XvfbServer server(800, 900);
        return server;
    }
};

TEST_P(ApplicationInAWindow, GetsPushMessagesOnGLibsLoopAndEndsThroughTheBackgroundOnSignal)
{
    MosquittoBroker broker;
    ServicesTestEnvironment services {broker};
    EnvironmentValue display("DISPLAY", xServer().display());
    EnvironmentValue wayland("WAYLAND_DISPLAY", std::nullopt);
    EnvironmentValue accessibility("GTK_A11Y", "none");
    TemporaryDirectory directory;
    const auto output = directory.path() / "output";
    ChildProcess app({applicationBinary().string()}, output);

    ASSERT_TRUE(waitForLine(output, "You are connected to FCM."));
    const auto token = fileLines(output);
    const auto tokenLine = std::ranges::find_if(token, [](const std::string& line) { return line.starts_with("InstanceID token: "); });
    ASSERT_NE(tokenLine, token.end());
    broker.publish(std::string(ServicesTestEnvironment::topicPrefix) + tokenLine->substr(std::string("InstanceID token: ").size()),
        R"({"gcm.message_id": "0:9"})");
    ASSERT_TRUE(waitForLine(output, "Message ID: 0:9"));

    EXPECT_EQ(app.endWithSignal(GetParam()), 0);
    const auto lines = fileLines(output);
    EXPECT_THAT(lines, testing::Not(Contains(HasSubstr(noWindowLine))));
    EXPECT_THAT(lines, Contains("Disconnected from FCM."));
    EXPECT_THAT(lines, Contains("APP ENTERS BACKGROUND MODE"));
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, ApplicationInAWindow, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
    [](const testing::TestParamInfo<int>& signal) { return std::string(sigabbrev_np(signal.param)); });

}
