// A component's life in the tree: its render (with the hooks' order checked) and its end.

#include <fmt/format.h>

#include "ui/runtime_state.hpp"

namespace zolm::ui {

using detail::Enter;
using detail::fatal;
using detail::Scope;
using detail::TaskId;
using detail::Tracking;

void Runtime::State::render_scope(Scope& scope) {
    scope.dirty = false;
    ++component_visits;
    dirty_scopes.erase({scope.depth, scope.id});
    clear_deps(scope.id);
    Node next;
    {
        Enter enter(this, &scope, 0);
        Tracking tracking(*this, scope.id);
        scope.cursor = 0;
        next = scope.render(*scope.props);
        if (scope.rendered_once && scope.cursor != scope.hooks.size()) {
            fatal(fmt::format("a component called {} hooks where it called {} before", scope.cursor,
                              scope.hooks.size()));
        }
        scope.rendered_once = true;
    }
    if (!scope.root) {
        scope.root = create(std::move(next), scope.mounted, &scope);
    } else {
        patch(scope.root, std::move(next), &scope);
    }
}

void Runtime::State::destroy_scope(Scope& scope) {
    if (scope.root) unmount(*scope.root, false);
    for (const TaskId id : std::vector<TaskId>(scope.tasks))
        destroy_task(id);
    scope.tasks.clear();
    {
        Enter enter(this, &scope, 0);
        for (const ObserverId id : scope.observers) {
            if (auto it = observers.find(id); it != observers.end() && it->second.effect)
                clean_up_effect(*it->second.effect);
        }
    }
    for (const ObserverId id : scope.observers)
        remove_observer(id);
    scope.observers.clear();
    remove_observer(scope.id);
    dirty_scopes.erase({scope.depth, scope.id});
    scope.dirty = false;
    // Hooks go last, from the newest: a hook may own something its elders' cleanup still uses.
    while (!scope.hooks.empty())
        scope.hooks.pop_back();
}

}  // namespace zolm::ui
