/*
 * Runs the built executable as a separate process with no screen, its standard output and error
 * written to files in a temporary folder, and checks what it prints. The cases are: connecting to
 * a test broker, printing a message and ending through the background on each ending signal,
 * refusing hostile or flooding payloads with one stderr line each while staying small and prompt,
 * keeping one anonymous user across launches, refusing bad services files, and not waiting on a
 * resolver that never answers. ApplicationProcess starts the process when it is constructed, and
 * tests poll its output files. Its destructor kills and reaps the process unless interrupt has
 * done so already.
 */
#include "support/FileText.h"
#include "support/HostilePayloads.h"
#include "support/MosquittoBroker.h"
#include "support/ServicesTestEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The executable sits beside the test binary, whose path Linux gives through /proc/self/exe.
std::filesystem::path applicationBinary()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "astro-vane";
}


// The first stderr line of any run without a screen. errorLines and errors drop it, so tests
// compare only what follows.
const std::string noWindowNotice = "astro-vane: no screen can be opened, so no window can be shown; the application runs without one";

// This process's environment without DISPLAY and WAYLAND_DISPLAY: the application runs on its model alone.
class EnvironmentWithoutScreen {
public:
    // Keeps pointers to environ's own strings rather than copies, so the object is used at once,
    // as ApplicationProcess's constructor does.
    EnvironmentWithoutScreen()
    {
        for (char** variable = environ; *variable; ++variable) {
            const std::string_view entry(*variable);
            if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=")) {
                pointers_.push_back(*variable);
            }
        }
        // posix_spawn needs the environment array to end with a null pointer.
        pointers_.push_back(nullptr);
    }
    char* const* get() const { return pointers_.data(); }

private:
    std::vector<char*> pointers_;
};

// The real executable, its standard output and error in two files; the test ends it with a signal.
class ApplicationProcess {
public:
    // launcher: a command (found on PATH) that ends by running the application given as its last argument.
    explicit ApplicationProcess(const std::filesystem::path& folder, std::vector<std::string> launcher = {})
        : output_(folder / "stdout")
        , errors_(folder / "stderr")
    {
        // The child opens both files before running the program. O_TRUNC makes each run start from
        // empty files, and 0600 is the mode they are created with.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The application's path goes last, so a launcher receives it as its final argument. With
        // no launcher, it is the command itself.
        launcher.push_back(applicationBinary().string());
        std::vector<char*> arguments;
        for (auto& argument : launcher) {
            arguments.push_back(argument.data());
        }
        arguments.push_back(nullptr);
        const EnvironmentWithoutScreen environment;
        // posix_spawnp looks the first argument up on PATH and returns an error number instead of
        // setting errno.
        const int error = posix_spawnp(&pid_, arguments.front(), &actions, nullptr, arguments.data(), environment.get());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            throw std::runtime_error("cannot start " + launcher.front());
        }
    }
    // pid_ is -1 once interrupt has reaped the child. Otherwise the child is killed outright and
    // reaped, so no test leaves a process behind.
    ~ApplicationProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ApplicationProcess(const ApplicationProcess&) = delete;
    ApplicationProcess& operator=(const ApplicationProcess&) = delete;

    // Rereads the whole file on each call, since the child writes to it independently.
    std::vector<std::string> lines() const { return fileLines(output_); }
    // Standard error after the notice that no window can be shown (WindowedApplicationTests checks it).
    std::vector<std::string> errorLines() const
    {
        auto lines = fileLines(errors_);
        if (!lines.empty() && lines.front() == noWindowNotice) {
            lines.erase(lines.begin());
        }
        return lines;
    }
    std::string errors() const
    {
        const auto text = fileText(errors_);
        return text.starts_with(noWindowNotice + "\n") ? text.substr(noWindowNotice.size() + 1) : text;
    }

    // Polls every 20 ms until the file has at least count lines, and returns false when the
    // timeout passes first.
    bool waitForLines(std::size_t count, std::chrono::milliseconds timeout = 10s) const
    {
        for (auto deadline = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < deadline;) {
            if (lines().size() >= count) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // waitpid with WNOHANG returns 0 while the child has not yet changed state.
    bool isRunning() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

    // The most memory the process has held so far (VmHWM), in KiB.
    long peakMemoryKiB() const
    {
        // The line reads like "VmHWM:   12345 kB". std::stol skips the spaces after the
        // six-character label and stops at the next space, giving 12345. The result is -1 when the
        // file or the line cannot be read.
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmHWM:")) {
                return std::stol(line.substr(6));
            }
        }
        return -1;
    }

    // As interrupt, but none when the process has not ended within the timeout (it is killed later).
    std::optional<int> interruptWithin(std::chrono::milliseconds timeout, int signal = SIGINT)
    {
        // On timeout pid_ is kept, so the destructor still kills the process.
        kill(pid_, signal);
        for (auto deadline = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < deadline;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // Death by a signal gives -1, so 0 means the application caught the signal and
                // exited normally with status 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    // Sends the signal and gives the exit status, or -1 when the process did not exit normally.
    int interrupt(int signal = SIGINT)
    {
        kill(pid_, signal);
        int status = 0;
        // Blocks without a time limit until the child ends.
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::filesystem::path output_;
    std::filesystem::path errors_;
    pid_t pid_ = -1;
};

// The application against a private broker, connected.
class ApplicationProcessTest : public testing::Test {
protected:
    // The topic is the prefix followed by the token from the first line. For example, "InstanceID
    // token: abc" gives the prefix plus "abc".
    void SetUp() override
    {
        ASSERT_TRUE(app.waitForLines(2));
        ASSERT_THAT(app.lines(), testing::ElementsAre(testing::StartsWith("InstanceID token: "), "You are connected to FCM."));
        topic = std::string(ServicesTestEnvironment::topicPrefix) + app.lines()[0].substr(std::string("InstanceID token: ").size());
    }

    // Declaration order matters here: the broker and its configuration exist before the process is
    // started in app's initializer.
    MosquittoBroker broker;
    ServicesTestEnvironment services {broker};
    TemporaryDirectory directory;
    ApplicationProcess app {directory.path()};
    std::string topic;
};

// Each ending signal runs the same test through the parameter.
class EndingSignal : public ApplicationProcessTest, public testing::WithParamInterface<int> {};

TEST_P(EndingSignal, PrintsMessagesAndEndsThroughTheBackground)
{
    // One message prints four lines: its ID, "{", the one field and "}". With the two launch lines
    // that makes six.
    broker.publish(topic, R"({"gcm.message_id": "0:7"})");
    ASSERT_TRUE(app.waitForLines(6));

    // Every signal must end the application through its background path with status 0. The
    // broker's own log must show that the client disconnected rather than being dropped.
    EXPECT_EQ(app.interrupt(GetParam()), 0);
    EXPECT_THAT(app.lines(), testing::ElementsAre(testing::_, testing::_, "Message ID: 0:7", "{", "    \"gcm.message_id\" = \"0:7\";", "}",
                                 "Disconnected from FCM.", "APP ENTERS BACKGROUND MODE"));
    const auto token = topic.substr(ServicesTestEnvironment::topicPrefix.size());
    EXPECT_THAT(broker.log(), testing::HasSubstr("Client " + token + " disconnected.")) << "the MQTT session was not closed cleanly";
}

// sigabbrev_np gives names such as "INT" and "TERM", which become the test-name suffixes.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
    [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// nestedObjects(2) is {"a":{"a":1}}; levels counts the objects.
std::string nestedObjects(std::size_t levels)
{
    std::string text;
    for (std::size_t level = 0; level < levels; ++level) {
        text += R"({"a":)";
    }
    return text + "1" + std::string(levels, '}');
}

TEST_F(ApplicationProcessTest, HostilePayloadsAreRefusedWithOneLineAndTheNextMessageIsPrintedAtOnce)
{
    // Each payload is paired with the reason expected after "Push message ignored: " on stderr.
    const std::pair<std::string, const char*> hostile[] = {
        {nestedObjects(100'000), "nested too deeply"},
        {nestedObjects(2'000), "nested too deeply"},
        {R"({"text": ")" + std::string(2 * 1024 * 1024, 'x') + R"("})", "too large"},
        {"[1, 2, 3]", "not a JSON object"},
        {"{\"alert\": \"\xff\xfe\x1b[2J\"}", "not JSON"},
        {R"({"gcm.message_id": "0:1", "comment": -1e999})", "a number out of range"},
        {emptyArraysNestedDeep(64 * 1024), "too large to print"},
    };
    std::vector<std::string> expectedErrors;
    std::size_t lines = 2;
    for (std::size_t index = 0; index < std::size(hostile); ++index) {
        const auto& [payload, reason] = hostile[index];
        SCOPED_TRACE(reason);
        broker.publish(topic, payload);
        // Each hostile payload is followed by a plain message whose ID is the index. The hostile
        // one prints nothing on stdout and the plain one prints four lines, so the count grows by
        // four and the ID is at lines - 4. For index 0, lines is 6 and the ID line is lines[2].
        broker.publish(topic, R"({"gcm.message_id": ")" + std::to_string(index) + R"("})");
        lines += 4;
        // Two seconds: a refused payload must not delay the message behind it.
        ASSERT_TRUE(app.waitForLines(lines, 2s)) << "the message after the hostile one was not printed at once";
        EXPECT_EQ(app.lines()[lines - 4], "Message ID: " + std::to_string(index));
        expectedErrors.push_back(std::string("astro-vane: Push message ignored: ") + reason);
    }
    EXPECT_TRUE(app.isRunning());
    // Exactly one stderr line per hostile payload, in the order sent.
    EXPECT_EQ(app.errorLines(), expectedErrors);
    EXPECT_EQ(app.interrupt(), 0);
}

// Messages that cost much to hold or print, faster than they can be printed: the process stays
// small, answers the next message and ends on a signal without working through what waits.
TEST_F(ApplicationProcessTest, AFloodOfLargeMessagesKeepsMemoryBoundedAndTheEndPrompt)
{
    // Twenty one-MiB nested payloads, each refused as too large to print. The message after them
    // must still arrive, and it must be the first line printed after the launch lines.
    constexpr std::size_t messageBytes = 1024 * 1024;
    constexpr std::size_t floodSize = 20;
    const auto deep = emptyArraysNestedDeep(messageBytes);
    for (std::size_t sent = 0; sent < floodSize; ++sent) {
        broker.publish(topic, deep);
    }
    broker.publish(topic, R"({"gcm.message_id": "after the flood"})");
    ASSERT_TRUE(app.waitForLines(6, 60s));
    EXPECT_EQ(app.lines()[2], "Message ID: after the flood");
    EXPECT_EQ(app.errorLines(), std::vector<std::string>(floodSize, "astro-vane: Push message ignored: too large to print"));

    // The second flood is not waited on. Memory is read after half a second and before the signal,
    // because the /proc entry is gone once the process is reaped.
    const auto flat = flatList(messageBytes);
    for (std::size_t sent = 0; sent < floodSize; ++sent) {
        broker.publish(topic, flat);
    }
    std::this_thread::sleep_for(500ms);
    const auto peakMemory = app.peakMemoryKiB();
    const auto signalled = std::chrono::steady_clock::now();
    // An end within five seconds shows the signal is handled without working through the queued
    // messages.
    EXPECT_EQ(app.interrupt(SIGTERM), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 5s) << "the end waited for the messages";
    EXPECT_GT(peakMemory, 0);
    // 300 MiB expressed in KiB.
    EXPECT_LT(peakMemory, 300 * 1024) << "KiB at the most";
    const auto lines = app.lines();
    ASSERT_GE(lines.size(), 2u);
    // Any number of flat-list messages may have been printed, so only the last two lines are
    // checked.
    EXPECT_THAT(std::vector(lines.end() - 2, lines.end()), testing::ElementsAre("Disconnected from FCM.", "APP ENTERS BACKGROUND MODE"));
}

// One launch without a broker: its console lines up to the end, its errors and the kept user.
struct Launch {
    // The console lines of one launch up to its end.
    std::vector<std::string> lines;
    std::string errors;
    std::string user;
    // True only if the process was still running after its two lines and then exited with status 0
    // on SIGINT.
    bool ranUntilInterrupted;
};

// Each launch has its own output folder. The user file is read after the process has ended, so it
// holds what that launch kept.
Launch launchUntilConnectionOutcomeThenInterrupt(const std::filesystem::path& userFile)
{
    TemporaryDirectory directory;
    ApplicationProcess app(directory.path());
    EXPECT_TRUE(app.waitForLines(2));
    const bool running = app.isRunning();
    const int status = app.interrupt();
    return {app.lines(), app.errors(), fileText(userFile), running && status == 0};
}

// The sign-in screen runs at launch: the user is made and kept, nothing reaches the console.
TEST(ApplicationProcess, SignsInAsTheSameAnonymousUserEachLaunchAndReplacesADamagedOne)
{
    // An unused port makes every launch fail to connect. The data folder persists across all three
    // launches.
    ServicesTestEnvironment services {ServicesTestEnvironment::configurationFor("127.0.0.1", MosquittoBroker::unusedLoopbackPort())};
    const auto userFile = services.dataFolder() / "anonymous-user";
    const auto expectedLines = [](const std::string& tokenLine) {
        return testing::ElementsAre(tokenLine, testing::StartsWith("SORRY! You are unable to connect with FCM. "), "Disconnected from FCM.",
            "APP ENTERS BACKGROUND MODE");
    };

    const auto first = launchUntilConnectionOutcomeThenInterrupt(userFile);
    ASSERT_FALSE(first.lines.empty());
    // The first launch's token line is expected unchanged in the later launches. The
    // instance-token file is saved to check that replacing the user leaves it alone.
    const auto tokenLine = first.lines.front();
    const auto instanceToken = fileText(services.dataFolder() / "instance-token");
    EXPECT_THAT(tokenLine, testing::StartsWith("InstanceID token: "));
    EXPECT_THAT(first.lines, expectedLines(tokenLine));
    EXPECT_EQ(first.errors, "");
    // A kept user is at least 22 bytes long.
    EXPECT_GE(first.user.size(), 22u);
    EXPECT_TRUE(first.ranUntilInterrupted);

    const auto second = launchUntilConnectionOutcomeThenInterrupt(userFile);
    EXPECT_THAT(second.lines, expectedLines(tokenLine));
    EXPECT_EQ(second.errors, "");
    EXPECT_EQ(second.user, first.user);
    EXPECT_TRUE(second.ranUntilInterrupted);

    // Overwriting the user file makes the third launch report the damage on stderr and make a new
    // user. The instance token and the token line stay the same.
    std::ofstream(userFile, std::ios::trunc) << "damaged";
    const auto third = launchUntilConnectionOutcomeThenInterrupt(userFile);
    EXPECT_THAT(third.lines, expectedLines(tokenLine));
    EXPECT_THAT(third.errors, testing::MatchesRegex("astro-vane: the kept anonymous user was damaged[^\n]*\n"));
    EXPECT_GE(third.user.size(), 22u);
    EXPECT_NE(third.user, first.user);
    EXPECT_EQ(fileText(services.dataFolder() / "instance-token"), instanceToken);
    EXPECT_TRUE(third.ranUntilInterrupted);
}


// A services file the application refuses, wherever the problem sits: one line on stderr, then the
// application runs on without push messaging and ends at once on SIGINT.
struct RefusedServicesFile {
    // Used both as the test-name suffix and by PrintTo.
    const char* name;
    // The file's text; folder holds the files it may name.
    std::string (*text)(const std::filesystem::path& folder);
    // What the line says after the file's path.
    std::string (*problem)(const std::filesystem::path& folder);
};

std::string withBroker(const std::string& brokerMembers, const std::string& rest = "")
{
    return R"({"broker": {"host": "127.0.0.1", "port": 1883, "topicPrefix": "astro-vane/devices/")" + brokerMembers + "}" + rest + "}";
}

// The path is inserted into the JSON string as it stands.
std::string withCaFile(const std::filesystem::path& caFile)
{
    return withBroker(R"(, "tls": {"caFile": ")" + caFile.string() + R"("})");
}

const RefusedServicesFile refusedServicesFiles[] = {
    {"HugeNumberInComment", [](const auto&) { return withBroker("", R"(, "comment": -1e999)"); },
        [](const auto&) { return std::string("not valid JSON (a number is out of range)"); }},
    {"HugeKeepAlive", [](const auto&) { return withBroker("", R"(, "keepAliveSeconds": 1e400)"); },
        [](const auto&) { return std::string("not valid JSON (a number is out of range)"); }},
    {"HugeNumberInBroker", [](const auto&) { return withBroker(R"(, "extra": [-2e308])"); },
        [](const auto&) { return std::string("not valid JSON (a number is out of range)"); }},
    {"NulInTopicPrefix", [](const auto&) { return std::string(R"({"broker": {"host": "127.0.0.1", "port": 1883, "topicPrefix": "astro-vane/devices/\u0000x"}})"); },
        [](const auto&) { return std::string("broker.topicPrefix must not contain the character NUL"); }},
    {"NulInUsername", [](const auto&) { return withBroker(R"(, "username": "guest\u0000admin")"); },
        [](const auto&) { return std::string("broker.username must not contain the character NUL"); }},
    {"FifoAsCaFile", [](const auto& folder) { return withCaFile(folder / "ca.fifo"); },
        [](const auto& folder) { return "broker.tls.caFile: " + (folder / "ca.fifo").string() + " is not a regular file"; }},
    {"FolderAsCaFile", [](const auto& folder) { return withCaFile(folder); },
        [](const auto& folder) { return "broker.tls.caFile: " + folder.string() + " is not a regular file"; }},
};

// Lets gtest print a case as its name instead of the struct's bytes.
void PrintTo(const RefusedServicesFile& file, std::ostream* stream)
{
    *stream << file.name;
}

class RefusedServicesFileLaunch : public testing::TestWithParam<RefusedServicesFile> {};

TEST_P(RefusedServicesFileLaunch, SaysWhyAndRunsOnWithoutPushMessaging)
{
    // Starts from an empty configuration object, which writeConfigurationText then replaces with
    // the case's text.
    ServicesTestEnvironment services {nlohmann::json::object()};
    TemporaryDirectory folder;
    // Every case makes the FIFO, since only the folder path reaches the text and problem
    // functions. The process's output files go in the same folder.
    ASSERT_EQ(mkfifo((folder.path() / "ca.fifo").c_str(), 0600), 0);
    services.writeConfigurationText(GetParam().text(folder.path()));

    ApplicationProcess app(folder.path());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits up to ten seconds for the first stderr line after the notice.
    while (app.errorLines().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_THAT(app.errorLines(), testing::ElementsAre("astro-vane: Astro Vane services are not configured: "
                                      + services.configurationFile().string() + ": " + GetParam().problem(folder.path())));
    EXPECT_TRUE(app.isRunning());
    // When the process has not ended within 5 s, the empty optional compares unequal to 0 and the
    // check fails.
    EXPECT_EQ(app.interruptWithin(5s), 0) << "SIGINT did not end the application promptly";
    // No token line appears: without a configuration, nothing is printed before the end.
    EXPECT_THAT(app.lines(), testing::ElementsAre("Disconnected from FCM.", "APP ENTERS BACKGROUND MODE"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedServicesFileLaunch, testing::ValuesIn(refusedServicesFiles),
    [](const testing::TestParamInfo<RefusedServicesFile>& info) { return std::string(info.param.name); });


// The broker's name goes to a DNS server that never answers (in private user, mount and network
// namespaces): the first outcome comes within the connect timeout, and SIGINT, arriving while the
// retry still waits for that lookup, ends the application at once.
TEST(ApplicationProcess, AResolverThatNeverAnswersCostsTheConnectTimeoutAndNeverHoldsUpTheEnd)
{
    // Probes whether this host allows private user, mount and network namespaces and has the ip
    // command.
    if (std::system("unshare -rmn ip link set lo up >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "private namespaces (unshare -rmn) or the ip command are not available here";
    }
    // A name that must be resolved, so the lookup goes to the resolver configured below.
    ServicesTestEnvironment services {ServicesTestEnvironment::configurationFor("broker.example.com", 1883)};
    TemporaryDirectory folder;
    // Queries to 192.0.2.1 go down the loopback interface and are dropped there without a word.
    std::ofstream(folder.path() / "resolv.conf") << "nameserver 192.0.2.1\noptions timeout:30 attempts:1\n";
    const auto started = std::chrono::steady_clock::now();
    // Inside the shell, $0 is the resolv.conf path and $1 is the application path that
    // ApplicationProcess appends. exec replaces the shell, so SIGINT goes straight to the
    // application.
    ApplicationProcess app(folder.path(),
        {"unshare", "-rmn", "sh", "-c",
            R"(ip link set lo up && ip route add 192.0.2.0/24 dev lo && mount --bind "$0" /etc/resolv.conf && exec "$1")",
            (folder.path() / "resolv.conf").string()});

    ASSERT_TRUE(app.waitForLines(2, 15s)) << app.errors();
    // Eight seconds bounds the 5-second connect limit plus start-up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
    EXPECT_THAT(app.lines()[1], testing::AllOf(testing::StartsWith("SORRY! You are unable to connect with FCM. "),
                                    testing::HasSubstr("no address for broker.example.com within 5 seconds")));
    // Gives the retry time to start its own lookup before SIGINT is sent.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(app.interruptWithin(2s), 0) << "SIGINT waited for the name lookup";
}

}
