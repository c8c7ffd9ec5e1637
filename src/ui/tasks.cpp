// Tasks: a component's coroutines, resumed on the UI loop by wakers, timers and blocking jobs,
// and destroyed at their await when the component goes.

#include <cstdio>

#include "ui/job_pool.hpp"
#include "ui/runtime_state.hpp"

namespace zolm::ui {

using detail::Enter;
using detail::fatal;
using detail::Scope;
using detail::t_scope;
using detail::t_state;
using detail::t_task;
using detail::TaskId;
using detail::TaskRecord;

namespace {

// The void pointer must be the State pointer that State::waker stored, because the cast back has
// no type check.
void resume_by_pointer(void* state, TaskId id) {
    static_cast<Runtime::State*>(state)->resume_task(id);
}

}  // namespace

// Callable from a pool thread: it only posts to the loop, and the task itself resumes in the
// posted callback. The locked pointer keeps the state alive just long enough to reach its loop.
void detail::Waker::wake() const {
    auto runtime = runtime_.lock();
    if (!runtime) return;
    auto* state = static_cast<Runtime::State*>(runtime.get());
    std::weak_ptr<void> weak = runtime_;
    const TaskId task = task_;
    const auto resume = resume_;
    // Captures copies instead of `this`, since the Waker may be gone by the time the loop runs
    // this. The weak pointer keeps a queued wake from prolonging the window's life.
    state->host.loop().post([weak, task, resume] {
        if (auto alive = weak.lock()) resume(alive.get(), task);
    });
}

detail::Waker Runtime::State::waker(TaskId id) {
    return detail::Waker(std::static_pointer_cast<void>(shared_from_this()), id, resume_by_pointer);
}

// Calling start() only creates the coroutine, which suspends at once; its body first runs when the
// posted wake reaches resume_task. release() takes the frame from the temporary Task, whose
// destructor would otherwise destroy it.
TaskId Runtime::State::spawn(Scope* owner, std::shared_ptr<void> keep,
                             std::function<Task()> start) {
    const TaskId id = next_task++;
    TaskRecord record;
    record.owner = owner;
    record.keep_alive = std::move(keep);
    {
        Enter enter(this, owner, id);
        record.handle = start().release();
    }
    tasks.emplace(id, std::move(record));
    if (owner) owner->tasks.push_back(id);
    waker(id).wake();
    return id;
}

// A wake may arrive after its task has ended, so an unknown id is ignored. The timer is zeroed
// first so that destroy_task won't cancel one that has already fired.
void Runtime::State::resume_task(TaskId id) {
    auto it = tasks.find(id);
    if (it == tasks.end()) return;
    it->second.timer = 0;
    Task::Handle handle = it->second.handle;
    {
        Enter enter(this, it->second.owner, id);
        handle.resume();
    }
    // final_suspend keeps the finished frame in place, so its promise can still be read here;
    // destroy_task then frees it.
    if (handle.done()) {
        if (auto error = handle.promise().exception) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zolm ui: a task failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "zolm ui: a task failed\n");
            }
        }
        destroy_task(id);
    }
    flush();
}

// Safe to repeat for the same id. The record leaves the map before the frame is destroyed, so
// destructors that come back here with this id find nothing. As a local, the record also holds
// keep_alive until after destroy(), so a lambda's captures outlive the frame that uses them.
void Runtime::State::destroy_task(TaskId id) {
    auto it = tasks.find(id);
    if (it == tasks.end()) return;
    TaskRecord record = std::move(it->second);
    tasks.erase(it);
    if (record.timer) host.loop().cancel_timer(record.timer);
    if (record.owner) {
        auto& owned = record.owner->tasks;
        owned.erase(std::remove(owned.begin(), owned.end(), id), owned.end());
    }
    // The frame's locals (and anything they own) end here, at the await the task waited at.
    if (record.handle) record.handle.destroy();
}

detail::Waker detail::current_waker() {
    if (!t_state || !t_task) fatal("awaiting outside of a UI task");
    return t_state->waker(t_task);
}

void detail::sleep_current_task(std::chrono::milliseconds delay) {
    if (!t_state || !t_task) fatal("sleeping outside of a UI task");
    auto* state = t_state;
    const TaskId id = t_task;
    std::weak_ptr<Runtime::State> weak = state->weak_from_this();
    const auto timer = state->host.loop().start_timer(delay, [weak, id] {
        if (auto s = weak.lock()) s->resume_task(id);
    });
    // at() finds the record because the body cannot reach an await before spawn has stored it.
    // Keeping the timer id lets destroy_task cancel the sleep.
    state->tasks.at(id).timer = timer;
}

void detail::submit_job(std::function<void()> job) {
    run_on_pool(std::move(job));
}

// Only the window is required here: t_scope may be null, and spawn then records no owner.
void detail::spawn_task(std::shared_ptr<void> keep_alive, std::function<Task()> start) {
    if (!t_state) fatal("spawning a task outside of a window");
    t_state->spawn(t_scope, std::move(keep_alive), std::move(start));
}

}  // namespace zolm::ui
