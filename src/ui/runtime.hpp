#pragma once
// One window's component tree: renders it into the page through its Host, delivers the page's
// events to the handlers, and runs the effects and tasks of its components on the UI loop.

#include <cstddef>
#include <memory>

#include "ui/host.hpp"

namespace zolm::ui {

class Runtime {
  public:
    Runtime(Host& host, RootFactory root);
    ~Runtime();  // unmounts everything: tasks end, effects stop, children are killed
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The first render; its edits go to the host.
    void start();
    // One event from the page; the resulting edits go to the host.
    void dispatch(const PageEvent& event);
    // How many times so far a component was rendered or had its props compared to skip its
    // render: what the changes cost, in components visited.
    std::size_t component_visits() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace zolm::ui
