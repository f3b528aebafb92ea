#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The main run loop: a queue of tasks that the main thread runs in order. Any thread may
// post; services deliver their completions and notifications this way. A display with a
// loop of its own (GLib) drives it through the wake-up hook and runPending().
class NSRunLoop {
public:
    using Task = std::function<void()>;

    static NSRunLoop& mainRunLoop();

    void post(Task task);
    // Ahead of every task waiting: for what must not wait behind a backlog, such as the end
    // of the application.
    void postFirst(Task task);

    // Runs tasks as they come until stop() is called.
    void run();
    void stop();

    // Runs every task queued now and any they queue in turn; returns how many ran.
    std::size_t runPending();
    // The same, until the time has passed (a task under way finishes first), so that a loop
    // with input of its own can attend to it between tasks; returns how many ran.
    std::size_t runPendingFor(std::chrono::milliseconds duration);
    bool hasPending() const;

    // Runs tasks until done() holds or the timeout passes; answers whether done() held.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Called on the posting thread after each post, so another loop can schedule runPending().
    void setWakeup(std::function<void()> wakeup);

private:
    bool takeTask(Task& task);
    void notifyPosted();

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
    std::function<void()> wakeup_;
    bool stopRequested_ = false;
};
