/*
 * Writes console lines and platform errors under one mutex, so lines from different threads never
 * interleave and swapping the sink cannot race a write. Each line goes whole to the sink if one is
 * set, or otherwise with its newline in a single write to stdout, which is then flushed.
 */
#include "platform/foundation/Console.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {
std::mutex& consoleMutex()
{
    static std::mutex mutex;
    return mutex;
}

Console::Sink& currentSink()
{
    static Console::Sink sink;
    return sink;
}
}

void Console::printLine(std::string_view line)
{
    std::lock_guard lock(consoleMutex());
    // The sink runs while the lock is held, so it must not print through Console itself.
    if (const auto& sink = currentSink()) {
        sink(line);
        return;
    }
    std::string whole(line);
    whole += '\n';
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

void Console::logError(std::string_view message)
{
    std::lock_guard lock(consoleMutex());
    std::string whole = "astro-vane: ";
    whole += message;
    whole += '\n';
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

Console::Sink Console::setSink(Sink sink)
{
    std::lock_guard lock(consoleMutex());
    return std::exchange(currentSink(), std::move(sink));
}
