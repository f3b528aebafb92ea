/*
 * One mutex guards the task deque, the stop flag and the wake-up hook, and the condition variable
 * wakes waiters on each post or stop. Tasks always run with the mutex released, so a task may post
 * more tasks. The wake-up hook is copied under the lock and called outside it.
 */
#include "platform/foundation/NSRunLoop.h"

NSRunLoop& NSRunLoop::mainRunLoop()
{
    static NSRunLoop loop;
    return loop;
}

void NSRunLoop::post(Task task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    notifyPosted();
}

void NSRunLoop::postFirst(Task task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_front(std::move(task));
    }
    notifyPosted();
}

void NSRunLoop::notifyPosted()
{
    std::function<void()> wakeup;
    {
        std::lock_guard lock(mutex_);
        wakeup = wakeup_;
    }
    posted_.notify_all();
    if (wakeup) {
        wakeup();
    }
}

void NSRunLoop::run()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            // A stop request wins over queued tasks, and the flag is cleared so a later run()
            // starts afresh; a stop() made before run() makes it return at once.
            posted_.wait(lock, [this] { return stopRequested_ || !tasks_.empty(); });
            if (stopRequested_) {
                stopRequested_ = false;
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void NSRunLoop::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    posted_.notify_all();
}

bool NSRunLoop::takeTask(Task& task)
{
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) {
        return false;
    }
    task = std::move(tasks_.front());
    tasks_.pop_front();
    return true;
}

std::size_t NSRunLoop::runPending()
{
    std::size_t ran = 0;
    // Tasks are taken one at a time, so a task posted by a running task is picked up within the
    // same call.
    for (Task task; takeTask(task); ++ran) {
        task();
    }
    return ran;
}

std::size_t NSRunLoop::runPendingFor(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    std::size_t ran = 0;
    // The deadline is checked before each task, so a zero duration runs none.
    for (Task task; std::chrono::steady_clock::now() < deadline && takeTask(task); ++ran) {
        task();
    }
    return ran;
}

bool NSRunLoop::hasPending() const
{
    std::lock_guard lock(mutex_);
    return !tasks_.empty();
}

bool NSRunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        runPending();
        if (done()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        // On timeout the queue is drained once more, so tasks posted at the last moment can still
        // satisfy done().
        if (!posted_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) {
            lock.unlock();
            runPending();
            return done();
        }
    }
}

void NSRunLoop::setWakeup(std::function<void()> wakeup)
{
    std::lock_guard lock(mutex_);
    wakeup_ = std::move(wakeup);
}
