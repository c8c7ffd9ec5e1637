// What a component asks of its window, passed on to the window's host.

#include <fmt/format.h>

#include "ui/runtime_state.hpp"
#include "ui/window_services.hpp"

namespace zolm::ui {

using detail::fatal;
using detail::t_state;

namespace {

// Each call here reaches its window through t_state, and `what` names the call in the message when
// there is none. fatal() must not return, since the pointer is dereferenced right after it.
Runtime::State& current_state(const char* what) {
    if (!t_state) fatal(fmt::format("{} outside of a window", what));
    return *t_state;
}

}  // namespace

void eval(const std::string& script) {
    auto& state = current_state("eval");
    // The host gets the waiting edits first, so the script finds the page as last rendered; an
    // empty batch is not sent.
    if (!state.edits.empty()) state.host.apply_edits(state.edits.take());
    state.host.eval_script(script);
}

void set_title(const std::string& title) {
    current_state("set_title").host.set_title(title);
}

void open_window(std::string title, RootFactory root) {
    current_state("open_window").host.open_window({std::move(title), std::move(root)});
}

void copy_text(const std::string& text) {
    current_state("copy_text").host.copy_text(text);
}

void open_link(const std::string& url) {
    current_state("open_link").host.open_link(url);
}

void bind_activity_folder(const std::string& folder) {
    current_state("bind_activity_folder").activity_folder = folder;
}

void detail::pick_folder_for_current_task(const std::string& title,
                                          std::shared_ptr<std::optional<std::string>> slot) {
    auto& state = current_state("pick_folder");
    auto waker = current_waker();
    // The callback holds its own share of the slot, so it can still write there if the awaiter is
    // gone by then.
    state.host.pick_folder(title, [slot, waker](std::optional<std::string> folder) {
        *slot = std::move(folder);
        // Only after the slot is filled: the resumed task moves the answer out of it.
        waker.wake();
    });
}

}  // namespace zolm::ui
