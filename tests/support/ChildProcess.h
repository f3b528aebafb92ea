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

    bool hasExited();
    // Waits for the program to end by itself: its exit status, or none when it did not exit
    // normally within the time.
    std::optional<int> waitForExit(std::chrono::milliseconds within);
    // Sends the signal and waits for the end: the exit status, or -1 when it did not exit normally.
    int endWithSignal(int signal);

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};
