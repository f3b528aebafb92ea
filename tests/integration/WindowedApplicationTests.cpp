/*
 * Runs the built astro-vane executable as a child process against a private Mosquitto broker and a
 * generated services configuration. One test runs it with no display variables set, and the others
 * run it on a shared Xvfb server. Each test waits for the connection line in the redirected output
 * file. It then ends the program with a signal or a real key press, and checks the written lines
 * for the no-window notice, the disconnect-then-background order, and the absence of GLib
 * criticals and warnings. Environment changes are scoped objects declared before the ChildProcess,
 * so the child inherits them at spawn and they are undone only after it has been reaped.
 */
#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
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

// Matched as a substring. It must appear exactly once without a screen and never in a window.
const std::string noWindowLine = "no window can be shown";

std::filesystem::path applicationBinary()
{
    // Resolves this test binary's own path, so the application must be built into the same
    // directory as the tests.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "astro-vane";
}

// Sets an environment variable (none: removes it) until the object goes.
class EnvironmentValue {
public:
    // The old value is captured before set() overwrites it. A variable that was absent stays
    // std::nullopt, so the destructor unsets it again.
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
    // An empty optional unsets the variable rather than setting it to an empty string.
    void set(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    // Keeps the caller's pointer, not a copy; every use in this file passes a string literal.
    const char* name_;
    std::optional<std::string> previous_;
};


// Rereads the whole file every 20 ms for up to 15 s and needs an exact whole-line match. It
// returns false on timeout so that callers can ASSERT on it.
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

// A critical is a failed check inside GTK or GLib; with G_DEBUG=fatal-criticals it also ends the
// process, which the exit status shows.
void expectNoToolkitWarnings(const std::vector<std::string>& lines)
{
    EXPECT_THAT(lines, testing::Not(Contains(HasSubstr("CRITICAL **"))));
    EXPECT_THAT(lines, testing::Not(Contains(HasSubstr("WARNING **"))));
}

// The background line only counts if it comes at or after "Disconnected from FCM.". If the
// disconnect line is missing, the ASSERT leaves this helper without checking further.
void expectBackgroundThenEnd(const std::vector<std::string>& lines)
{
    const auto disconnected = std::ranges::find(lines, "Disconnected from FCM.");
    ASSERT_NE(disconnected, lines.end());
    EXPECT_NE(std::find(disconnected, lines.end(), "APP ENTERS BACKGROUND MODE"), lines.end());
}

XvfbServer& windowServer()
{
    // A function-local static: one 800x900 server, started by the first windowed test and shared
    // by all later ones until the process exits.
    static XvfbServer server(800, 900);
    return server;
}

TEST(ApplicationWithoutScreen, SaysOnceThatNoWindowCanBeShownAndRunsOnTheModel)
{
    MosquittoBroker broker;
    ServicesTestEnvironment services {broker};
    // Both display variables are removed, so the child can reach neither X11 nor Wayland.
    EnvironmentValue display("DISPLAY", std::nullopt);
    EnvironmentValue wayland("WAYLAND_DISPLAY", std::nullopt);
    TemporaryDirectory directory;
    const auto output = directory.path() / "output";
    ChildProcess app({applicationBinary().string()}, output);

    ASSERT_TRUE(waitForLine(output, "You are connected to FCM."));
    // SIGINT must lead to a normal exit with status 0; endWithSignal gives -1 when the child was
    // killed instead.
    EXPECT_EQ(app.endWithSignal(SIGINT), 0);
    const auto lines = fileLines(output);
    // Counts lines that contain the notice. A second line repeating it fails the test just as a
    // missing one does.
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) { return line.find(noWindowLine) != std::string::npos; }), 1);
    EXPECT_THAT(lines, Contains("APP ENTERS BACKGROUND MODE"));
}

// The test X server, and any GTK critical fatal.
struct WindowEnvironment {
    // The first WindowEnvironment built starts the shared X server through windowServer().
    EnvironmentValue display {"DISPLAY", windowServer().display()};
    EnvironmentValue wayland {"WAYLAND_DISPLAY", std::nullopt};
    EnvironmentValue accessibility {"GTK_A11Y", "none"};
    EnvironmentValue fatalCriticals {"G_DEBUG", "fatal-criticals"};
    // A locale that is surely installed: GTK warns about any other.
    EnvironmentValue locale {"LC_ALL", "C.UTF-8"};
};

class ApplicationInAWindow : public testing::TestWithParam<int> {
};

TEST_P(ApplicationInAWindow, GetsPushMessagesOnGLibsLoopAndEndsThroughTheBackgroundOnSignal)
{
    MosquittoBroker broker;
    ServicesTestEnvironment services {broker};
    const WindowEnvironment inAWindow;
    TemporaryDirectory directory;
    const auto output = directory.path() / "output";
    ChildProcess app({applicationBinary().string()}, output);

    ASSERT_TRUE(waitForLine(output, "You are connected to FCM."));
    const auto token = fileLines(output);
    // The device token is read from the output: for "InstanceID token: abc", the message goes to
    // topicPrefix followed by "abc".
    const auto tokenLine = std::ranges::find_if(token, [](const std::string& line) { return line.starts_with("InstanceID token: "); });
    ASSERT_NE(tokenLine, token.end());
    broker.publish(std::string(ServicesTestEnvironment::topicPrefix) + tokenLine->substr(std::string("InstanceID token: ").size()),
        R"({"gcm.message_id": "0:9"})");
    // The message id "0:9" from the payload must be echoed back, which shows the push reached the
    // running loop.
    ASSERT_TRUE(waitForLine(output, "Message ID: 0:9"));

    // Each of the four signals in the instantiation must end the program with status 0.
    EXPECT_EQ(app.endWithSignal(GetParam()), 0);
    const auto lines = fileLines(output);
    EXPECT_THAT(lines, testing::Not(Contains(HasSubstr(noWindowLine))));
    expectBackgroundThenEnd(lines);
    expectNoToolkitWarnings(lines);
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, ApplicationInAWindow, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
    [](const testing::TestParamInfo<int>& signal) { return std::string(sigabbrev_np(signal.param)); });

class KeyInTheWindow : public testing::TestWithParam<std::string> {
};

TEST_P(KeyInTheWindow, ClosesItAndEndsTheApplicationThroughTheBackground)
{
    MosquittoBroker broker;
    ServicesTestEnvironment services {broker};
    const WindowEnvironment inAWindow;
    // With its timing marks on, the window also listens to its frame clock, which GDK disposes
    // with the window's surface before the window's own teardown ends.
    EnvironmentValue timing("ASTRO_VANE_DISPLAY_TIMING", "1");
    TemporaryDirectory directory;
    const auto output = directory.path() / "output";
    ChildProcess app({applicationBinary().string()}, output);
    ASSERT_TRUE(waitForLine(output, "You are connected to FCM."));

    // --sync waits for a visible window titled exactly "Astro Vane", bounded by timeout 15, and
    // head keeps the first id. The id still ends in a newline, which the next line cuts off.
    const auto window = commandOutput("timeout 15 xdotool search --sync --onlyvisible --name '^Astro Vane$' | head -n 1");
    ASSERT_FALSE(window.empty());
    // Real key presses (XTEST) into the window once it has the input focus.
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + window.substr(0, window.find('\n')) + " key " + GetParam()).c_str()), 0);

    // The key alone must end the program. waitForExit gives no value on timeout or on an abnormal
    // end, and either fails the comparison with 0.
    EXPECT_EQ(app.waitForExit(15s), 0);
    const auto lines = fileLines(output);
    expectBackgroundThenEnd(lines);
    expectNoToolkitWarnings(lines);
}

INSTANTIATE_TEST_SUITE_P(QuitAndClose, KeyInTheWindow, testing::Values("ctrl+q", "ctrl+w"),
    [](const testing::TestParamInfo<std::string>& key) { return key.param == "ctrl+q" ? std::string("CtrlQ") : std::string("CtrlW"); });

}
