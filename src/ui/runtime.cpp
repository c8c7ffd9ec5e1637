// The runtime: a window's tree from its first render to its close.

#include <cstdio>
#include <cstdlib>

#include "ui/runtime_state.hpp"

namespace zolm::ui {

using detail::Enter;
using detail::TaskId;

void detail::fatal(const std::string& text) {
    std::fprintf(stderr, "zolm ui: %s\n", text.c_str());
    std::abort();
}

Runtime::Runtime(Host& host, RootFactory root)
    : state_(std::make_shared<State>(host, std::move(root))) {
    // Stands for kRootNode, which start does not create, so the root component mounts as an
    // ordinary child.
    state_->page_root.kind = Node::Kind::Element;
    state_->page_root.dom = kRootNode;
    state_->page_root.text = "div";
}

Runtime::~Runtime() {
    State& s = *state_;
    // Set first: flush and request_flush return at once while closing, so writes made during the
    // unmount start no new render.
    s.closing = true;
    Enter enter(&s, nullptr, 0);
    for (auto& child : s.page_root.children)
        s.unmount(*child, false);
    s.page_root.children.clear();
    // The ids are copied so that no loop walks s.tasks while tasks are being destroyed.
    std::vector<TaskId> remaining;
    for (const auto& [id, record] : s.tasks)
        remaining.push_back(id);
    for (const TaskId id : remaining)
        s.destroy_task(id);
}

void Runtime::start() {
    State& s = *state_;
    Enter enter(&s, nullptr, 0);
    Node root = s.root_factory();
    s.page_root.children.push_back(s.create(std::move(root), &s.page_root, nullptr));
    s.insert_dom(*s.page_root.children.back(), kRootNode, 0);
    // Also sends the edits of the mount itself, since flush applies collected edits even when
    // nothing is dirty.
    s.flush();
}

std::size_t Runtime::component_visits() const {
    return state_->component_visits;
}

void Runtime::dispatch(const PageEvent& event) {
    Enter enter(state_.get(), nullptr, 0);
    state_->dispatch(event);
}

}  // namespace zolm::ui
