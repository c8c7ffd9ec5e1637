/*
 * Draws two pieces of interface from signals owned by the caller and keeps no state of its own.
 * Values read while drawing decide what is shown, and the click handlers read the signals again,
 * so they act on what is current at the click.
 */
#include "features/api_test/response_view.hpp"

#include "ui/window_services.hpp"

namespace zolm::features {

using ui::el;
using ui::Event;
using ui::text;

ui::Node save_row(SaveRow row) {
    const std::string& name = row.name.get();
    // The warning element below is built even when there is no message, hence its value_or(""):
    // dereferencing the empty optional would be undefined.
    const auto& message = row.message.get();
    return el("div").cls("trigger-save-row")(
        el("input")
            .cls("trigger-save-input")
            .attr("type", "text")
            .attr("placeholder", row.placeholder)
            .value(name)
            .on_input([n = row.name](const std::string& v) { n.set(v); }),
        el("button")
            .cls("btn btn-small")
            .attr_if(name.empty() || row.no_folder, "disabled")
            .on_click([n = row.name, m = row.message, save = row.save](const Event&) {
                // The name is read before it is emptied. The result replaces the earlier message,
                // so a successful save clears an old refusal; the input is emptied in both cases.
                m.set(save(n.peek()));
                n.set("");
            })(text("Save")),
        ui::when(message.has_value(),
                 el("div").cls("api-preview-warn")(text(message.value_or("")))));
}

ui::Node response_view(ui::Signal<std::optional<ShownResponse>> response) {
    const auto& shown = response.get();
    // Leaving here lets everything below dereference the response freely.
    if (!shown) return ui::placeholder();
    return el("div").cls("trigger-response")(
        el("div").cls("trigger-response-header")(
            el("span").cls("trigger-label")(text("Response")),
            // A status whose body then broke off is no success, whatever the status; no answer
            // stays an error.
            el("span").cls(shown->failure && shown->status != 0 ? "trigger-status warn"
                                                                : status_pill_class(shown->status))(
                text(std::to_string(shown->status))),
            ui::when(shown->failure.has_value(),
                     el("span").cls("trigger-response-failure")(text(shown->failure.value_or("")))),
            el("button")
                .cls("btn btn-small")
                .attr("title", "Copy response to clipboard")
                .on_click([response](const Event&) {
                    // The response is tested again because the signal may have changed since the
                    // button was drawn.
                    if (const auto& now = response.peek()) ui::copy_text(now->body);
                })(text("⎘ Copy"))),
        ui::when(shown->note.has_value(),
                 el("div").cls("api-preview-warn")(text(shown->note.value_or("")))),
        el("pre").cls("trigger-response-body")(text(shown->body)));
}

}  // namespace zolm::features
