/*
 * Starts a program with posix_spawn and the current environment. In the child, the output file is
 * opened as stdout and then duplicated onto stderr. waitpid tracks the child's end, and exited_
 * records once it has been reaped so that no later call waits on its pid again. Whichever method
 * sees the end first sets the flag; the destructor stops a still-running child with SIGTERM.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {
// Owns a posix_spawn_file_actions_t. The actions run in the child in the order they were added, so
// the open must come before the dup2.
class SpawnFileActions {
public:
    SpawnFileActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    void redirectOutput(const std::filesystem::path& file)
    {
        ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
    }

    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        // argv borrows the strings of arguments. The const_cast only fits posix_spawn's char*
        // const[] parameter.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    SpawnFileActions actions;
    actions.redirectOutput(outputFile);
    // posix_spawn does not search PATH, so the first argument must be a path. It returns the error
    // number itself rather than setting errno.
    if (const int error = ::posix_spawn(&pid_, argv[0], actions.get(), nullptr, argv.data(), environ); error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot start " + arguments.front());
    }
}

ChildProcess::~ChildProcess()
{
    if (hasExited()) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // Blocks until the child has ended, retrying when a signal interrupts the wait.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool ChildProcess::hasExited()
{
    // Once the child has been reaped, waitpid is not called again.
    if (!exited_) {
        exited_ = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
    }
    return exited_;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds within)
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!exited_ && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            // A child killed by a signal gives no value, just as a timeout does.
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

int ChildProcess::endWithSignal(int signal)
{
    // An already reaped child is not signalled; the result is -1.
    if (exited_) {
        return -1;
    }
    ::kill(pid_, signal);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
