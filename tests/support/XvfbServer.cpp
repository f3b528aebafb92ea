/*
 * Spawns Xvfb with -displayfd pointed at a pipe's write end, then reads the display number it
 * writes back, byte by byte, up to a newline. The constructor returns only once the server accepts
 * connections. If spawning or reading fails, the constructor terminates and reaps the child, then
 * throws. The destructor sends SIGTERM and reaps the process, retrying waitpid when a signal
 * interrupts it.
 */
#include "support/XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
constexpr int startTimeoutMilliseconds = 15000;

// Reads the display number that Xvfb writes once it accepts connections.
std::string readDisplayNumber(int fd)
{
    std::string number;
    for (;;) {
        pollfd ready {fd, POLLIN, 0};
        // Each byte gets its own 15-second wait. poll returns 0 on timeout and a negative value on
        // error, and both count as a failed start.
        if (::poll(&ready, 1, startTimeoutMilliseconds) <= 0) {
            throw std::runtime_error("Xvfb did not start");
        }
        char byte = 0;
        // A read of 0 means every write end is closed, so Xvfb exited without writing its display.
        if (::read(fd, &byte, 1) != 1) {
            throw std::runtime_error("Xvfb ended before it started");
        }
        if (byte == '\n') {
            return number;
        }
        number += byte;
    }
}
}

XvfbServer::XvfbServer(int width, int height)
{
    int pipe[2];
    if (::pipe(pipe) != 0) {
        throw std::runtime_error("cannot make a pipe for Xvfb");
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(pipe[1]);
    std::vector<std::string> arguments {"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addclose(&actions, pipe[0]);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    // The server starts with no signal blocked, whatever this process blocks, so that it ends on SIGTERM.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const int error = ::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (error != 0) {
        ::close(pipe[0]);
        throw std::runtime_error("cannot start Xvfb");
    }
    try {
        display_ = ":" + readDisplayNumber(pipe[0]);
    } catch (...) {
        ::close(pipe[0]);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        throw;
    }
    ::close(pipe[0]);
}

XvfbServer::~XvfbServer()
{
    ::kill(pid_, SIGTERM);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}
