/*
 * Integration tests that start the built astro-vane executable as child processes. Each run shares
 * one data folder and one broker, and the processes run either headless or on an Xvfb display with
 * a private session bus. Every Launch writes its combined output to its own file, and the tests
 * poll that file with eventually() for the connected line and the instance-token line.
 * expectUntouched checks that the surviving instance still runs, keeps its token file, holds
 * exactly one broker session under that token as client id, and prints a message published to its
 * topic.
 */
#include "support/ChildProcess.h"
#include "support/FileText.h"
#include "support/MosquittoBroker.h"
#include "support/ScopedEnvironment.h"
#include "support/ServicesTestEnvironment.h"
#include "support/SessionBus.h"
#include "support/TemporaryDirectory.h"
#include "support/XvfbServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// Launches of the real executable on one data folder: the first runs on untouched, a later one
// presents the first one's window or says that the application already runs, and ends.
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

// The limit for each eventually() poll and for waiting on a process to exit.
constexpr auto patience = 20s;
const std::string alreadyRunning = "Astro Vane is already running for this data folder";
const std::string tokenPrefix = "InstanceID token: ";
const std::string connectedLine = "You are connected to FCM.";

fs::path applicationBinary()
{
    // Expects the application binary in the same directory as the running test executable, found
    // through the Linux /proc/self/exe link.
    return fs::read_symlink("/proc/self/exe").parent_path() / "astro-vane";
}

bool eventually(const std::function<bool()>& condition)
{
    // Polls every 50 ms and checks once more after the deadline, so a condition that becomes true
    // at the last moment still counts.
    for (const auto deadline = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < deadline;) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// One launch with the environment of the moment; standard output and error in one file.
struct Launch {
    // output is declared before process, so the path already holds its value when ChildProcess
    // receives it.
    Launch(const fs::path& folder, const std::string& name)
        : output(folder / name)
        , process({applicationBinary().string()}, output)
    {
    }

    std::string text() const { return fileText(output); }
    // Counts only lines equal to line as a whole.
    bool printed(const std::string& line) const { return std::ranges::count(fileLines(output), line) > 0; }
    // Returns the rest of the first line that begins with the prefix, or nullopt if no such line
    // has been written yet.
    std::optional<std::string> token() const
    {
        for (const auto& line : fileLines(output)) {
            if (line.starts_with(tokenPrefix)) {
                return line.substr(tokenPrefix.size());
            }
        }
        return std::nullopt;
    }

    fs::path output;
    ChildProcess process;
};

std::size_t sessionsOf(const MosquittoBroker& broker, const std::string& clientId)
{
    const auto log = broker.log();
    std::size_t count = 0;
    // The spaces on both sides keep an id from matching inside a longer one. Each search restarts
    // one character after the previous hit.
    for (auto at = log.find(" as " + clientId + " "); at != std::string::npos; at = log.find(" as " + clientId + " ", at + 1)) {
        ++count;
    }
    return count;
}

// The first launch is running, connected and alone on the broker; its message still reaches it.
void expectUntouched(Launch& first, const MosquittoBroker& broker, const ServicesTestEnvironment& services)
{
    const auto token = first.token();
    ASSERT_TRUE(token.has_value());
    EXPECT_FALSE(first.process.hasExited());
    EXPECT_EQ(fileText(services.dataFolder() / "instance-token"), *token);
    EXPECT_EQ(sessionsOf(broker, *token), 1u) << broker.log();
    EXPECT_THAT(broker.log(), Not(HasSubstr("already connected")));
    // The instance's topic is the shared prefix followed by its token.
    broker.publish(std::string(ServicesTestEnvironment::topicPrefix) + *token, R"({"gcm.message_id": "0:untouched"})");
    EXPECT_TRUE(eventually([&] { return first.printed("Message ID: 0:untouched"); })) << first.text();
}

struct HeadlessCase {
    const char* name;
    // Both at the same moment, or the second once the first is connected.
    bool simultaneous;
};

class HeadlessLaunches : public testing::TestWithParam<HeadlessCase> {};

TEST_P(HeadlessLaunches, OneRunsTheOtherSaysItAlreadyRunsAndEndsWithAFailure)
{
    MosquittoBroker broker;
    ServicesTestEnvironment services {broker};
    // With both display variables unset, each launch runs headless.
    const ScopedEnvironment noScreen {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
    TemporaryDirectory directory;
    auto launchA = std::make_unique<Launch>(directory.path(), "a");
    if (!GetParam().simultaneous) {
        ASSERT_TRUE(eventually([&] { return launchA->printed(connectedLine); })) << launchA->text();
    }
    auto launchB = std::make_unique<Launch>(directory.path(), "b");

    std::optional<int> status;
    // The assignment inside the condition keeps the exit status of whichever process ended.
    // Short-circuiting means launchB is not polled in a round where launchA has already exited.
    ASSERT_TRUE(eventually([&] { return (status = launchA->process.waitForExit(0ms)) || (status = launchB->process.waitForExit(0ms)); }));
    // At the same moment either may win; otherwise the first one does.
    auto& second = launchA->process.hasExited() ? *launchA : *launchB;
    auto& first = &second == launchA.get() ? *launchB : *launchA;
    if (!GetParam().simultaneous) {
        EXPECT_EQ(&first, launchA.get());
    }
    // The launch that lost must exit with status 1.
    EXPECT_EQ(status, 1);
    EXPECT_THAT(second.text(), HasSubstr(alreadyRunning + " (" + services.dataFolder().string() + ")"));
    EXPECT_FALSE(second.token().has_value()) << second.text();

    ASSERT_TRUE(eventually([&] { return first.printed(connectedLine); })) << first.text();
    expectUntouched(first, broker, services);
    // Ending the first instance with SIGINT must give exit status 0.
    EXPECT_EQ(first.process.endWithSignal(SIGINT), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessLaunches,
    testing::Values(HeadlessCase {"SecondOnceTheFirstIsConnected", false}, HeadlessCase {"BothAtOnce", true}),
    [](const testing::TestParamInfo<HeadlessCase>& info) { return std::string(info.param.name); });

// The pid of the X window that has the focus, or -1.
pid_t focusedPid(const std::string& display)
{
    // The pipe is closed with pclose when it leaves scope. A failed popen, or output with no
    // integer, gives -1.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        ::popen(("DISPLAY=" + display + " xdotool getwindowfocus getwindowpid 2>/dev/null").c_str(), "r"), ::pclose);
    int pid = -1;
    if (!pipe || std::fscanf(pipe.get(), "%d", &pid) != 1) {
        return -1;
    }
    return pid;
}

struct WindowCase {
    const char* name;
    bool firstHasWindow;
};

class LaunchesWithAWindow : public testing::TestWithParam<WindowCase> {
protected:
    static XvfbServer& xServer()
    {
        // A function-local static, so one 800×900 server is created on first use and shared by
        // every case in the suite.
        static XvfbServer server(800, 900);
        return server;
    }
};

TEST_P(LaunchesWithAWindow, SecondPresentsTheFirstWindowOnTheSameFolderOrSaysItAlreadyRuns)
{
    SessionBus bus;
    // A private bus and no Wayland, so only the X display and this bus are reachable from the
    // launches.
    const ScopedEnvironment session {{"DBUS_SESSION_BUS_ADDRESS", bus.address().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"GTK_A11Y", "none"}};
    MosquittoBroker broker;
    ServicesTestEnvironment services {broker};
    TemporaryDirectory directory;
    const auto display = xServer().display();

    std::optional<Launch> first;
    {
        // Each Launch takes the environment at construction, and this scope sets DISPLAY only for
        // the first launch. Without a window, DISPLAY is unset.
        const ScopedEnvironment screen {{"DISPLAY", GetParam().firstHasWindow ? display.c_str() : nullptr}};
        first.emplace(directory.path(), "first");
    }
    ASSERT_TRUE(eventually([&] { return first->printed(connectedLine); })) << first->text();
    // A window on another data folder, on the same bus, takes the focus and is left alone.
    std::optional<Launch> elsewhere;
    {
        // A different XDG_DATA_HOME gives this launch its own data folder, so it is not a second
        // instance of the first.
        const ScopedEnvironment screen {{"DISPLAY", display.c_str()}, {"XDG_DATA_HOME", (directory.path() / "elsewhere-data").c_str()}};
        elsewhere.emplace(directory.path(), "elsewhere");
    }
    ASSERT_TRUE(eventually([&] { return focusedPid(display) == elsewhere->process.pid(); })) << elsewhere->text();

    std::optional<Launch> second;
    {
        const ScopedEnvironment screen {{"DISPLAY", display.c_str()}};
        second.emplace(directory.path(), "second");
    }
    // Status 0 means the second launch handed over to the first one's window. Status 1 means it
    // reported that the application already runs.
    const auto status = second->process.waitForExit(patience);
    if (GetParam().firstHasWindow) {
        EXPECT_EQ(status, 0) << second->text();
        // Focus moves from the other folder's window to the first instance's window.
        EXPECT_TRUE(eventually([&] { return focusedPid(display) == first->process.pid(); }));
        EXPECT_THAT(second->text(), Not(HasSubstr(alreadyRunning)));
    } else {
        EXPECT_EQ(status, 1);
        EXPECT_THAT(second->text(), HasSubstr(alreadyRunning));
    }
    EXPECT_FALSE(second->token().has_value()) << second->text();
    // The window for the other folder is left running.
    EXPECT_FALSE(elsewhere->process.hasExited()) << elsewhere->text();
    expectUntouched(*first, broker, services);
    // Ending the first instance with SIGTERM must give exit status 0.
    EXPECT_EQ(first->process.endWithSignal(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaunchesWithAWindow,
    testing::Values(WindowCase {"FirstInAWindowOnTheSameBus", true}, WindowCase {"FirstWithoutAWindow", false}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}
