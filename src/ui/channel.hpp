#pragma once
// A channel from other threads into a UI task: producers push items and close it from any thread;
// the task awaits the next batch, all items pushed since its last batch, without a thread of the
// blocking pool waiting for it.
//
//   ui::Channel<std::string> lines(500);   // keeps at most the newest 500 unread items
//   // reader thread: lines.push(line); ... lines.close();
//   for (;;) {
//       auto batch = co_await lines.next();
//       show(batch.items);
//       if (batch.closed) break;
//   }
//
// One task awaits a channel at a time. A batch is closed once the channel was closed and every
// item before the close is in it (or an earlier batch).

#include <coroutine>
#include <cstddef>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "ui/task.hpp"

namespace zolm::ui {

template <class T>
class Channel {
  public:
    struct Batch {
        std::vector<T> items;
        bool closed = false;
    };

    explicit Channel(std::size_t keep_newest = std::numeric_limits<std::size_t>::max())
        : state_(std::make_shared<State>()) {
        state_->keep_newest = keep_newest;
    }

    // Any thread. Past `keep_newest` unread items, the oldest unread one is dropped.
    void push(T item) const {
        std::optional<detail::Waker> waiting;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->closed) return;
            state_->items.push_back(std::move(item));
            if (state_->items.size() > state_->keep_newest) state_->items.pop_front();
            waiting = std::exchange(state_->waiting, std::nullopt);
        }
        if (waiting) waiting->wake();
    }

    // Any thread; later pushes are dropped.
    void close() const {
        std::optional<detail::Waker> waiting;
        {
            std::lock_guard lock(state_->mutex);
            state_->closed = true;
            waiting = std::exchange(state_->waiting, std::nullopt);
        }
        if (waiting) waiting->wake();
    }

    // Inside a UI task: resumes on the UI loop once there is an item or the channel is closed.
    auto next() const {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const {
                std::lock_guard lock(state->mutex);
                return state->ready();
            }
            bool await_suspend(std::coroutine_handle<>) const {
                std::lock_guard lock(state->mutex);
                if (state->ready()) return false;
                state->waiting = detail::current_waker();
                return true;
            }
            Batch await_resume() const {
                std::lock_guard lock(state->mutex);
                Batch batch;
                batch.items.assign(std::make_move_iterator(state->items.begin()),
                                   std::make_move_iterator(state->items.end()));
                state->items.clear();
                batch.closed = state->closed;
                return batch;
            }
        };
        return Awaiter{state_};
    }

  private:
    struct State {
        std::mutex mutex;
        std::deque<T> items;
        std::size_t keep_newest = 0;
        bool closed = false;
        std::optional<detail::Waker> waiting;

        bool ready() const { return !items.empty() || closed; }
    };

    std::shared_ptr<State> state_;
};

}  // namespace zolm::ui
