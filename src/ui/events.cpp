// Events from the page: delivered to the handlers of the target and its ancestors, unless a
// disabled control is on the way.

#include <algorithm>

#include "ui/runtime_state.hpp"

namespace zolm::ui {

using detail::Enter;
using detail::Mounted;

namespace {

bool is_disabled(const Mounted& m) {
    static constexpr std::string_view kControls[] = {"button",   "input",  "select",
                                                     "textarea", "option", "fieldset"};
    if (std::find(std::begin(kControls), std::end(kControls), m.text) == std::end(kControls)) {
        return false;
    }
    return std::any_of(m.attributes.begin(), m.attributes.end(),
                       [](const auto& a) { return a.first == "disabled"; });
}

}  // namespace

void Runtime::State::dispatch(const PageEvent& page_event) {
    auto found = dom_nodes.find(page_event.node);
    if (found == dom_nodes.end()) return;
    Mounted* target = found->second;
    for (const Mounted* m = target; m; m = m->parent) {
        if (m->kind == Node::Kind::Element && is_disabled(*m)) return;
    }
    // The page now holds what the user typed or ticked; a render that wants another value
    // writes it back.
    if (page_event.type == "input" || page_event.type == "change") {
        if (target->value) target->value = page_event.value;
        if (target->checked) target->checked = page_event.checked;
    }
    Event event;
    event.type = page_event.type;
    event.value = page_event.value;
    event.checked = page_event.checked;
    event.key = page_event.key;
    for (Mounted* m = target; m && !event.stopped(); m = m->parent) {
        if (m->kind != Node::Kind::Element) continue;
        for (const auto& [type, handler] : m->handlers) {
            if (type != event.type) continue;
            Handler call = handler;
            Enter enter(this, m->owner, 0);
            call(event);
        }
    }
    flush();
}

}  // namespace zolm::ui
