#pragma once
// What a component can ask of its window, from a render, a handler, an effect or a task.

#include <optional>
#include <string>

#include "ui/host.hpp"
#include "ui/task.hpp"

namespace zolm::ui {

// Runs a script in the page after the edits rendered so far. Put outside data into it only
// through js_string().
void eval(const std::string& script);
void set_title(const std::string& title);
void open_window(std::string title, RootFactory root);
void copy_text(const std::string& text);
void open_link(const std::string& url);
// The profile folder this window's activity entries go to (its handlers, effects, tasks and their
// blocking jobs log there).
void bind_activity_folder(const std::string& folder);

namespace detail {
void pick_folder_for_current_task(const std::string& title,
                                  std::shared_ptr<std::optional<std::string>> slot);
}

// Asks the user for a folder in a dialog titled `title`: the path, or none when cancelled.
inline auto pick_folder(std::string title) {
    struct Awaiter {
        std::string title;
        std::shared_ptr<std::optional<std::string>> slot =
            std::make_shared<std::optional<std::string>>();
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) {
            detail::pick_folder_for_current_task(title, slot);
        }
        std::optional<std::string> await_resume() { return std::move(*slot); }
    };
    return Awaiter{std::move(title)};
}

}  // namespace zolm::ui
