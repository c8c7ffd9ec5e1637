/*
 * Builds the dialog's node tree from a description taken by value, moving most of its texts into
 * the nodes. The click handlers hold copies of the running flag and the callbacks, so they do not
 * depend on the parameter once the function returns. A change of state therefore needs a newly
 * built dialog.
 */
#include "features/common/az_confirm_dialog.hpp"

#include <utility>

#include "features/common/click_handlers.hpp"

namespace zolm::features {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

Node az_confirm_dialog(AzConfirmDialog d) {
    std::vector<Node> items;
    for (std::size_t i = 0; i < d.items.size(); ++i)
        items.push_back(el("li").key(std::to_string(i))(text(std::move(d.items[i]))));
    // Read before the items are moved into the list node below.
    const bool has_items = !items.empty();
    const bool running = d.running;
    // Shared by the backdrop and the Cancel button. The backdrop has no disabled attribute, so
    // this check is what keeps it inert during a run.
    auto cancel = [on_cancel = d.on_cancel, running](const Event&) {
        if (!running) on_cancel();
    };
    return el("div")
        .cls("modal-backdrop")
        .on_click(cancel)(
            el("div")
                .cls("modal-card")
                .on_click(stop_propagation_handler())(
                    el("h3").cls("modal-title")(text(std::move(d.title))),
                    el("p").cls("modal-body")(text(std::move(d.intro)), el("br")(),
                                              el("code")(text(std::move(d.command)))),
                    ui::when(has_items, el("ul").cls("modal-list")(std::move(items))),
                    ui::when(d.error.has_value(),
                             el("div").cls("az-error")(text(d.error.value_or("")))),
                    el("div").cls("modal-actions")(
                        el("button")
                            .cls("btn btn-small")
                            .attr_if(running, "disabled")
                            .on_click(cancel)(text("Cancel")),
                        el("button")
                            .cls("btn btn-small btn-primary")
                            .attr_if(running, "disabled")
                            .on_click([on_confirm = d.on_confirm, running](const Event&) {
                                // Repeats the disabled state in the handler, so a click that still
                                // arrives cannot start the action twice.
                                if (!running) on_confirm();
                            })(text(running ? d.running_action : d.action)))));
}

}  // namespace zolm::features
