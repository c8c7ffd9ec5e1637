/*
 * Drives a component runtime without a display, acting as both its host and its loop. Events go to
 * the runtime, whose edits come back through apply_edits into the in-memory page, and posted work
 * is drained from a mutex-guarded queue on the caller's thread. Timers follow a virtual clock that
 * moves only in advance(), whereas settle() waits for blocking jobs in real time.
 */
#include "ui/testing/test_host.hpp"

#include <stdexcept>
#include <thread>

#include "ui/job_pool.hpp"

namespace zolm::ui::testing {

TestHost::TestHost(RootFactory root, bool start_now) : root_(std::move(root)) {
    if (start_now) start();
}

TestHost::~TestHost() {
    close();
}

void TestHost::start() {
    runtime_ = std::make_unique<Runtime>(*this, root_);
    runtime_->start();
    run_ready();
}

void TestHost::run_ready() {
    while (run_posted()) {
    }
}

std::size_t TestHost::component_visits() const {
    return runtime_ ? runtime_->component_visits() : 0;
}

// Can be called again without effect. Afterwards send() throws and component_visits() gives 0.
void TestHost::close() {
    runtime_.reset();
}

void TestHost::apply_edits(const std::string& batch) {
    // Logged before it is applied, so a batch that the page refuses is still in the log.
    batches_.push_back(batch);
    dom_.apply(batch);
}

void TestHost::send(const PageEvent& event) {
    if (!runtime_) throw std::runtime_error("the window is closed");
    runtime_->dispatch(event);
    run_ready();
}

// The handler's edits may remove nodes, so look a node up again after an event instead of reusing
// its pointer.
void TestHost::click(DomNode* node) {
    if (!node) throw std::runtime_error("click on a missing node");
    send({node->id, "click"});
}

void TestHost::input(DomNode* node, const std::string& value) {
    if (!node) throw std::runtime_error("input into a missing node");
    // The page's own value changes before the event goes out, so handlers and later key events
    // meet the new text.
    node->value = value;
    send({node->id, "input", value});
}

void TestHost::change(DomNode* node, const std::string& value, bool checked) {
    if (!node) throw std::runtime_error("change of a missing node");
    node->value = value;
    node->checked = checked;
    send({node->id, "change", value, checked});
}

void TestHost::keydown(DomNode* node, const std::string& key) {
    if (!node) throw std::runtime_error("key on a missing node");
    send({node->id, "keydown", node->value, node->checked, key});
}

// Answers are used up in the order they were queued; with none left, the picker reports nullopt.
// The reply is posted, so `done` never runs inside this call.
void TestHost::pick_folder(const std::string& title,
                           std::function<void(std::optional<std::string>)> done) {
    folder_picker_titles_.push_back(title);
    std::optional<std::string> answer;
    if (!folder_answers_.empty()) {
        answer = std::move(folder_answers_.front());
        folder_answers_.pop_front();
    }
    post([done = std::move(done), answer = std::move(answer)] { done(answer); });
}

void TestHost::post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
}

Loop::TimerId TestHost::start_timer(std::chrono::milliseconds delay, std::function<void()> fn) {
    const TimerId id = next_timer_++;
    timers_.emplace(std::make_pair(now_ + delay, id), std::move(fn));
    return id;
}

// Timers are keyed by due time first, so finding an id takes a scan. An unknown or already fired
// id does nothing.
void TestHost::cancel_timer(TimerId id) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->first.second == id) {
            timers_.erase(it);
            return;
        }
    }
}

// The lock is released before fn() runs, because fn may call post(), which takes the same mutex.
bool TestHost::run_posted() {
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return false;
        fn = std::move(posted_.front());
        posted_.pop_front();
    }
    fn();
    return true;
}

void TestHost::settle(std::chrono::milliseconds limit) {
    auto last_progress = std::chrono::steady_clock::now();
    auto in_flight = jobs_in_flight();
    for (;;) {
        while (run_posted()) {
            last_progress = std::chrono::steady_clock::now();
        }
        const auto jobs = jobs_in_flight();
        if (jobs == 0) {
            // Work may have been posted since the queue was drained, so it is checked again before
            // returning.
            std::lock_guard lock(mutex_);
            if (posted_.empty()) return;
            continue;
        }
        if (jobs != in_flight) {
            in_flight = jobs;
            last_progress = std::chrono::steady_clock::now();
        }
        if (std::chrono::steady_clock::now() - last_progress > limit) {
            throw std::runtime_error("blocking jobs made no progress in time");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// From 0, advancing 3 s with timers due at 1 s and 5 s fires the first with now_ at 1 s and ends
// at 3 s. If that callback starts a 1 s timer, it is due at 2 s and fires too. Equal due times
// fire in the order started.
void TestHost::advance(std::chrono::milliseconds by) {
    const auto until = now_ + by;
    settle();
    while (!timers_.empty() && timers_.begin()->first.first <= until) {
        auto it = timers_.begin();
        now_ = it->first.first;
        auto fn = std::move(it->second);
        // Erased before the call, since the callback may start or cancel timers itself.
        timers_.erase(it);
        fn();
        settle();
    }
    now_ = until;
}

}  // namespace zolm::ui::testing
