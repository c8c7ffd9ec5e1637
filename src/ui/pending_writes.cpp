#include "ui/pending_writes.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "base/no_destructor.hpp"
#include "ui/job_pool.hpp"

namespace zolm::ui {

namespace {

struct Target {
    std::deque<std::function<void()>> writes;
    bool running = false;  // a thread is running this target's writes
    bool on_pool = false;  // a pool job for them is on its way
};

class PendingWrites {
  public:
    void queue(std::string target, std::function<void()> write) {
        std::lock_guard lock(mutex_);
        auto& entry = targets_[target];
        entry.writes.push_back(std::move(write));
        if (entry.running || entry.on_pool) return;
        entry.on_pool = true;
        run_on_pool([this, target = std::move(target)] { run_from_pool(target); });
    }

    void wait_for(const std::string& target) {
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto it = targets_.find(target);
            if (it == targets_.end() || done(it->second)) return;
            if (it->second.running) {
                changed_.wait(lock);
            } else {
                run_writes(lock, it);
            }
        }
    }

    bool finish(std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        std::unique_lock lock(mutex_);
        if (all_done()) return true;
        // On a thread of its own: a write that hangs must not keep the caller past the bound.
        std::thread([this] { run_every_waiting_target(); }).detach();
        return changed_.wait_until(lock, deadline, [this] { return all_done(); });
    }

  private:
    using Entry = std::map<std::string, Target>::iterator;

    static bool done(const Target& t) { return t.writes.empty() && !t.running; }

    bool all_done() const {
        for (const auto& [name, t] : targets_) {
            if (!done(t)) return false;
        }
        return true;
    }

    void run_from_pool(const std::string& target) {
        std::unique_lock lock(mutex_);
        const auto it = targets_.find(target);
        it->second.on_pool = false;
        run_writes(lock, it);
    }

    void run_every_waiting_target() {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto it = targets_.begin();
            while (it != targets_.end() && (it->second.running || it->second.writes.empty()))
                ++it;
            if (it == targets_.end()) return;
            run_writes(lock, it);
        }
    }

    // With `lock` held and the target not running elsewhere: runs its writes in order until none
    // is left, then forgets the target unless a pool job is still coming for it.
    void run_writes(std::unique_lock<std::mutex>& lock, Entry it) {
        Target& t = it->second;
        if (t.running) return;
        t.running = true;
        while (!t.writes.empty()) {
            auto write = std::move(t.writes.front());
            t.writes.pop_front();
            lock.unlock();
            write();
            lock.lock();
        }
        t.running = false;
        if (!t.on_pool) targets_.erase(it);
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Target> targets_;
};

PendingWrites& pending() {
    static NoDestructor<PendingWrites> instance;
    return instance.get();
}

}  // namespace

void queue_write(std::string target, std::function<void()> write) {
    pending().queue(std::move(target), std::move(write));
}

void wait_for_writes_to(const std::string& target) {
    pending().wait_for(target);
}

bool finish_pending_writes(std::chrono::milliseconds bound) {
    return pending().finish(bound);
}

}  // namespace zolm::ui
