#pragma once
// A window for component tests: an in-memory page, a virtual clock, and records of everything
// the components asked of their window (scripts, title, copied text, opened links and windows).
//
//   TestHost host([] { return component(Counter, CounterProps{}); });
//   host.click(host.dom().by_text("button", "+"));
//   host.settle();                 // waits for the blocking jobs the click started
//   host.advance(std::chrono::seconds(3));   // fires timers on the virtual clock

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/host.hpp"
#include "ui/node.hpp"
#include "ui/runtime.hpp"
#include "ui/testing/test_dom.hpp"

namespace zolm::ui::testing {

class TestHost final : public Host, public Loop {
  public:
    explicit TestHost(RootFactory root, bool start = true);
    ~TestHost() override;

    void start();
    // Closes the window: the component tree is dropped.
    void close();

    TestDom& dom() { return dom_; }

    // Events, as the page runtime would send them; the work they make ready runs at once, but
    // blocking jobs are not waited for (call settle()).
    void click(DomNode* node);
    void input(DomNode* node, const std::string& value);
    void change(DomNode* node, const std::string& value, bool checked = false);
    void keydown(DomNode* node, const std::string& key);
    void send(const PageEvent& event);

    // Runs the posted work that is ready, without waiting for blocking jobs.
    void run_ready();
    // Runs posted work until none is left, waiting in real time for blocking jobs: a busy machine
    // makes it slower, and it gives up only when no job has ended and nothing was posted for
    // `limit`.
    void settle(std::chrono::milliseconds limit = std::chrono::seconds(120));
    // Moves the virtual clock, firing due timers in order and settling after each.
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const { return now_; }

    // What the components asked for.
    const std::vector<std::string>& scripts() const { return scripts_; }
    const std::string& title() const { return title_; }
    const std::vector<std::string>& copied() const { return copied_; }
    const std::vector<std::string>& links() const { return links_; }
    std::vector<WindowRequest>& windows() { return windows_; }
    // The answer the next folder picker gets (none: cancelled).
    // The titles of the folder pickers asked for so far.
    const std::vector<std::string>& folder_picker_titles() const { return folder_picker_titles_; }
    void answer_folder_picker(std::optional<std::string> folder) {
        folder_answers_.push_back(std::move(folder));
    }
    std::size_t batches() const { return batches_.size(); }
    // The components rendered or compared so far (Runtime::component_visits).
    std::size_t component_visits() const;
    const std::vector<std::string>& batch_log() const { return batches_; }

    // Host
    void apply_edits(const std::string& batch) override;
    void eval_script(const std::string& script) override { scripts_.push_back(script); }
    void set_title(const std::string& title) override { title_ = title; }
    void open_window(WindowRequest request) override { windows_.push_back(std::move(request)); }
    void copy_text(const std::string& text) override { copied_.push_back(text); }
    void open_link(const std::string& url) override { links_.push_back(url); }
    void pick_folder(const std::string& title,
                     std::function<void(std::optional<std::string>)> done) override;
    Loop& loop() override { return *this; }

    // Loop
    void post(std::function<void()> fn) override;
    TimerId start_timer(std::chrono::milliseconds delay, std::function<void()> fn) override;
    void cancel_timer(TimerId id) override;

  private:
    bool run_posted();

    RootFactory root_;
    TestDom dom_;
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
    std::chrono::milliseconds now_{0};
    TimerId next_timer_ = 1;
    std::map<std::pair<std::chrono::milliseconds, TimerId>, std::function<void()>> timers_;
    std::vector<std::string> scripts_;
    std::string title_;
    std::vector<std::string> copied_;
    std::vector<std::string> links_;
    std::vector<WindowRequest> windows_;
    std::deque<std::optional<std::string>> folder_answers_;
    std::vector<std::string> folder_picker_titles_;
    std::vector<std::string> batches_;
    // Last, so it goes first: the tree's teardown still cancels timers and posts.
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace zolm::ui::testing
