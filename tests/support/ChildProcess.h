#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// A program run without a shell, its standard output and error going to a file. The destructor
// ends it with SIGTERM and waits for it.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool hasExited();
    // The exit status once the program ends by itself within the timeout (-1 when a signal ended
    // it); none when it still runs then.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // Sends the signal and waits for the end: the exit status, or -1 when it did not exit normally.
    int endWithSignal(int signal);

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};
