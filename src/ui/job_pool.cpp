#include "ui/job_pool.hpp"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "base/no_destructor.hpp"

namespace zolm::ui {

namespace {

constexpr auto kIdleExit = std::chrono::seconds(30);

// The pool's threads, and the children they start (which inherit it), never take the core from
// the UI thread when they wake: a read handed to the pool forks and starts its child at once, and
// on a busy machine their wake-ups would hold the window's turn up for a frame or more. They still
// get their fair share of the processor.
void yield_to_the_window() {
    const sched_param normal{};
    ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &normal);
}

class JobPool {
  public:
    void submit(std::function<void()> job) {
        in_flight_.fetch_add(1);
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        // An idle thread that was woken counts as idle until it has taken its job, so the jobs
        // waiting are weighed against the idle threads: a job beyond them gets a thread of its
        // own, never a place behind a job that may run for minutes.
        if (queue_.size() > idle_ && threads_ < kPoolThreads) {
            ++threads_;
            std::thread([this] { work(); }).detach();
        } else {
            ready_.notify_one();
        }
    }

    std::size_t in_flight() const { return in_flight_.load(); }

  private:
    void work() {
        yield_to_the_window();
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            const bool got = ready_.wait_for(lock, kIdleExit, [this] { return !queue_.empty(); });
            --idle_;
            if (!got) {
                --threads_;
                return;
            }
            auto job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            job();
            in_flight_.fetch_sub(1);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    std::atomic<std::size_t> in_flight_{0};
};

JobPool& pool() {
    static NoDestructor<JobPool> instance;
    return instance.get();
}

}  // namespace

void run_on_pool(std::function<void()> job) {
    pool().submit(std::move(job));
}

std::size_t jobs_in_flight() {
    return pool().in_flight();
}

}  // namespace zolm::ui
