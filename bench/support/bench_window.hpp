#pragma once
// A window for the benchmarks whose loop sleeps until a blocking job posts its result and then
// runs what was posted as one turn, as the desktop loop does (one idle dispatch drains what was
// queued before it; what those callbacks post waits for the next turn). The test host instead
// polls and drains everything, which would count the program's waiting as its time and a whole
// sweep as one turn.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/host.hpp"
#include "ui/job_pool.hpp"
#include "ui/runtime.hpp"
#include "ui/testing/test_dom.hpp"

namespace zolm::bench {

class BenchWindow final : public ui::Host, public ui::Loop {
  public:
    // One turn of the loop: what it cost the UI thread and what it did.
    struct Turn {
        double wall_ms = 0;
        double cpu_ms = 0;     // this thread's processor time
        long page_faults = 0;  // pages this thread touched first (minor faults)
        long waits = 0;      // times the thread blocked (a lock, a fault waiting on another thread)
        long preempted = 0;  // times another thread or process was given the core
        std::size_t posted = 0;      // functions the turn ran
        std::size_t edit_bytes = 0;  // page edits the turn sent
        std::string kind;            // what the window's owner saw the turn do
    };

    explicit BenchWindow(ui::RootFactory root) : runtime_(*this, std::move(root)) {
        runtime_.start();
        run_ready();
    }

    ui::testing::TestDom& dom() { return dom_; }
    void click(const ui::testing::DomNode* node) {
        runtime_.dispatch({node->id, "click"});
        run_ready();
    }

    // Runs turns, sleeping while nothing is posted, until `done` holds.
    void run_until(const std::function<bool()>& done) {
        while (!done()) {
            std::deque<std::function<void()>> batch;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !posted_.empty(); });
                batch.swap(posted_);
            }
            run_turn(batch);
        }
    }

    // Runs turns until no blocking job is left and nothing is posted (for setting up).
    void settle() {
        for (;;) {
            run_ready();
            std::unique_lock lock(mutex_);
            if (ui::jobs_in_flight() == 0 && posted_.empty()) return;
            ready_.wait_for(lock, std::chrono::milliseconds(1));
        }
    }

    // Runs turns until nothing is posted.
    void run_ready() {
        for (;;) {
            std::deque<std::function<void()>> batch;
            {
                std::lock_guard lock(mutex_);
                if (posted_.empty()) return;
                batch.swap(posted_);
            }
            run_turn(batch);
        }
    }

    // The longest turn so far in milliseconds, of wall time and of this thread's processor time;
    // reset_longest_turn starts a new measure.
    double longest_turn_ms() const { return longest_turn_ms_; }
    double longest_turn_cpu_ms() const { return longest_turn_cpu_ms_; }
    void reset_longest_turn() {
        longest_turn_ms_ = 0;
        longest_turn_cpu_ms_ = 0;
        turns_.clear();
    }
    // Every turn since the measure began, in order; `describe` (asked after each turn, outside
    // its time) names what the turn did.
    const std::vector<Turn>& turns() const { return turns_; }
    void describe_turns(std::function<std::string()> describe) { describe_ = std::move(describe); }

    void apply_edits(const std::string& batch) override {
        edit_bytes_ += batch.size();
        dom_.apply(batch);
    }
    void eval_script(const std::string&) override {}
    void set_title(const std::string&) override {}
    void open_window(ui::WindowRequest) override {}
    void copy_text(const std::string&) override {}
    void open_link(const std::string&) override {}
    void pick_folder(const std::string&, std::function<void(std::optional<std::string>)>) override {
    }
    ui::Loop& loop() override { return *this; }
    void post(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            posted_.push_back(std::move(fn));
        }
        ready_.notify_one();
    }
    // Timers never fire: the benchmarks start their work by a click.
    TimerId start_timer(std::chrono::milliseconds, std::function<void()>) override { return 0; }
    void cancel_timer(TimerId) override {}

  private:
    // This thread's processor time in milliseconds: on a busy machine a turn's wall time also
    // holds the time other processes had the core.
    static double thread_cpu_ms() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    static rusage thread_usage() {
        rusage usage{};
        ::getrusage(RUSAGE_THREAD, &usage);
        return usage;
    }

    void run_turn(std::deque<std::function<void()>>& batch) {
        edit_bytes_ = 0;
        const rusage usage_start = thread_usage();
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_ms();
        for (auto& fn : batch)
            fn();
        Turn turn;
        turn.cpu_ms = thread_cpu_ms() - cpu_start;
        turn.wall_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        const rusage usage = thread_usage();
        turn.page_faults = usage.ru_minflt - usage_start.ru_minflt;
        turn.waits = usage.ru_nvcsw - usage_start.ru_nvcsw;
        turn.preempted = usage.ru_nivcsw - usage_start.ru_nivcsw;
        turn.posted = batch.size();
        turn.edit_bytes = edit_bytes_;
        longest_turn_ms_ = std::max(longest_turn_ms_, turn.wall_ms);
        longest_turn_cpu_ms_ = std::max(longest_turn_cpu_ms_, turn.cpu_ms);
        if (describe_) turn.kind = describe_();
        turns_.push_back(std::move(turn));
    }

    ui::testing::TestDom dom_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> posted_;
    double longest_turn_ms_ = 0;
    double longest_turn_cpu_ms_ = 0;
    std::size_t edit_bytes_ = 0;
    std::vector<Turn> turns_;
    std::function<std::string()> describe_;
    ui::Runtime runtime_;  // last: goes first
};

}  // namespace zolm::bench
