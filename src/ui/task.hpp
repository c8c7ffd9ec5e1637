#pragma once
// UI tasks: C++20 coroutines that run on the window's UI loop. They await timers and blocking
// jobs; when their component unmounts (or the window closes) they are destroyed at the await
// they wait at and write nothing after.
//
//   spawn([status]() -> Task {
//       auto result = co_await blocking([] { return azure::list_subscriptions(); });
//       if (result.ok()) status.set(...);
//   });
//
// GCC 12 destroys a temporary twice when it lives in a co_await expression and has a destructor
// (a lambda capturing a string, say). Name such an awaiter first:
//       auto job = blocking([config] { return azure::list_workflows(config...); });
//       auto result = co_await job;

#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "records/activity_log.hpp"

namespace zolm::ui {

class Task {
  public:
    struct promise_type {
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
        std::exception_ptr exception;
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle handle) : handle_(handle) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// The outcome of a blocking job: its value, or the text of the failure it threw.
template <class T>
class JobResult {
  public:
    static JobResult done(T value) {
        JobResult r;
        r.value_.emplace(std::move(value));
        return r;
    }
    static JobResult failed(std::string text) {
        JobResult r;
        r.failure_ = std::move(text);
        return r;
    }
    bool ok() const { return value_.has_value(); }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& value() const& { return *value_; }
    const std::string& failure() const { return failure_; }

  private:
    std::optional<T> value_;
    std::string failure_;
};

namespace detail {

using TaskId = std::uint64_t;

// Resumes the current task later on the UI loop, from any thread; a no-op once the task or its
// window is gone.
class Waker {
  public:
    Waker() = default;
    Waker(std::weak_ptr<void> runtime, TaskId task, void (*resume)(void*, TaskId))
        : runtime_(std::move(runtime)), task_(task), resume_(resume) {}
    void wake() const;

  private:
    std::weak_ptr<void> runtime_;
    TaskId task_ = 0;
    void (*resume_)(void*, TaskId) = nullptr;
};

Waker current_waker();
void sleep_current_task(std::chrono::milliseconds delay);
void submit_job(std::function<void()> job);
void spawn_task(std::shared_ptr<void> keep_alive, std::function<Task()> start);

template <class F>
auto run_job(F& fn) {
    using R = std::invoke_result_t<F&>;
    using Value = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    try {
        if constexpr (std::is_void_v<R>) {
            fn();
            return JobResult<Value>::done({});
        } else {
            return JobResult<Value>::done(fn());
        }
    } catch (const std::exception& error) {
        return JobResult<Value>::failed(error.what());
    } catch (...) {
        return JobResult<Value>::failed("unknown failure");
    }
}

}  // namespace detail

struct SleepAwaiter {
    std::chrono::milliseconds delay;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const { detail::sleep_current_task(delay); }
    void await_resume() const noexcept {}
};

// Waits on the UI loop's clock; other work of the window goes on meanwhile.
inline SleepAwaiter sleep(std::chrono::milliseconds delay) {
    return {delay};
}

struct NextTurnAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const { detail::current_waker().wake(); }
    void await_resume() const noexcept {}
};

// Resumes on a later turn of the UI loop: long UI work done in parts lets the window paint and
// answer in between.
inline NextTurnAwaiter next_turn() {
    return {};
}

// Runs `fn` on the blocking pool and resumes with its JobResult on the UI loop.
template <class F>
auto blocking(F fn) {
    using Outcome = decltype(detail::run_job(fn));
    struct Awaiter {
        F fn;
        std::shared_ptr<std::optional<Outcome>> slot = std::make_shared<std::optional<Outcome>>();
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) {
            detail::submit_job(
                [fn = std::move(fn), slot = slot, waker = detail::current_waker()]() mutable {
                    slot->emplace(detail::run_job(fn));
                    waker.wake();
                });
        }
        Outcome await_resume() { return std::move(**slot); }
    };
    return Awaiter{std::move(fn)};
}

// Runs every function of `fns` on the blocking pool at once and resumes on the UI loop when the
// last one is done, with their JobResults in the order of `fns`.
template <class F>
auto blocking_all(std::vector<F> fns) {
    using Outcome = decltype(detail::run_job(std::declval<F&>()));
    struct Shared {
        std::vector<std::optional<Outcome>> slots;
        std::atomic<std::size_t> left{0};
    };
    struct Awaiter {
        std::vector<F> fns;
        std::shared_ptr<Shared> shared = std::make_shared<Shared>();
        bool await_ready() const noexcept { return fns.empty(); }
        void await_suspend(std::coroutine_handle<>) {
            shared->slots.resize(fns.size());
            shared->left = fns.size();
            const detail::Waker waker = detail::current_waker();
            for (std::size_t i = 0; i < fns.size(); ++i) {
                detail::submit_job([fn = std::move(fns[i]), shared = shared, i, waker]() mutable {
                    shared->slots[i].emplace(detail::run_job(fn));
                    if (shared->left.fetch_sub(1) == 1) waker.wake();
                });
            }
        }
        std::vector<Outcome> await_resume() {
            std::vector<Outcome> out;
            out.reserve(shared->slots.size());
            for (auto& slot : shared->slots)
                out.push_back(std::move(*slot));
            return out;
        }
    };
    return Awaiter{std::move(fns)};
}

// Starts a task owned by the running component (render, handler, effect or task). The callable
// is kept alive as long as the task, so a lambda coroutine may use its captures.
template <class F>
void spawn(F&& start) {
    auto holder = std::make_shared<std::decay_t<F>>(std::forward<F>(start));
    detail::spawn_task(holder, [raw = holder.get()] { return (*raw)(); });
}

}  // namespace zolm::ui
