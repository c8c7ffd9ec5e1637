#pragma once
// A job on the blocking pool that only ever needs the newest of the values given it, such as the
// file that keeps what is being typed. `submit` never waits: one run at a time takes the newest
// value, so the runs follow the order of `submit`, a burst given during a run becomes one more
// run, and the last value given is always the last one run. A run started keeps the state alive,
// so values given before the owner went away are still run.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "ui/job_pool.hpp"

namespace zolm::ui {

template <class T>
class LatestJob {
  public:
    // `run` is called on a pool thread, never twice at once; it must not throw.
    explicit LatestJob(std::function<void(const T&)> run)
        : state_(std::make_shared<State>(std::move(run))) {}

    void submit(T value) const {
        std::lock_guard lock(state_->mutex);
        state_->next = std::move(value);
        if (state_->running) return;
        state_->running = true;
        run_on_pool([state = state_] { drain(*state); });
    }

  private:
    struct State {
        explicit State(std::function<void(const T&)> r) : run(std::move(r)) {}
        std::function<void(const T&)> run;
        std::mutex mutex;
        std::optional<T> next;
        bool running = false;
    };

    static void drain(State& state) {
        for (;;) {
            std::optional<T> value;
            {
                std::lock_guard lock(state.mutex);
                if (!state.next) {
                    state.running = false;
                    return;
                }
                value.swap(state.next);
            }
            state.run(*value);
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace zolm::ui
