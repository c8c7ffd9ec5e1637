#pragma once
// A write that only ever needs the newest of the values given it, such as the file that keeps what
// is being typed. `submit` never waits: one run at a time takes the newest value, so the runs
// follow the order of `submit`, a burst given during a run becomes one more run, and the last
// value given is always the last one run. The runs are pending writes of the job's target
// (ui/pending_writes.hpp): a read of the target waits for them, and so does the program's exit.
// A pending run keeps the state alive, so the newest value given before the owner went away is
// still run.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "ui/pending_writes.hpp"

namespace zolm::ui {

template <class T>
class LatestJob {
  public:
    // `run` writes `target`; it is called on a pool thread, or on a thread that waits for the
    // target's writes, never twice at once, and must not throw.
    LatestJob(std::string target, std::function<void(const T&)> run)
        : target_(std::move(target)), state_(std::make_shared<State>(std::move(run))) {}

    void submit(T value) const {
        std::lock_guard lock(state_->mutex);
        state_->next = std::move(value);
        if (state_->running) return;
        state_->running = true;
        queue_write(target_, [state = state_] { drain(*state); });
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

    std::string target_;
    std::shared_ptr<State> state_;
};

}  // namespace zolm::ui
