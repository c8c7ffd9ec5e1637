#include "features/api_test/response_view.hpp"

#include "features/api_test/api_test_state.hpp"
#include "ui/window_services.hpp"

namespace zolm::features {

using ui::el;
using ui::Event;
using ui::text;

ui::Node save_row(SaveRow row) {
    const std::string& name = row.name.get();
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
                m.set(save(n.peek()));
                n.set("");
            })(text("Save")),
        ui::when(message.has_value(),
                 el("div").cls("api-preview-warn")(text(message.value_or("")))));
}

ui::Node response_view(const std::optional<azure::CurlResponse>& response) {
    if (!response) return ui::placeholder();
    std::string shown = shown_body(*response);
    return el("div").cls("trigger-response")(
        el("div").cls("trigger-response-header")(
            el("span").cls("trigger-label")(text("Response")),
            el("span").cls(status_pill_class(response->status))(
                text(std::to_string(response->status))),
            el("button")
                .cls("btn btn-small")
                .attr("title", "Copy response to clipboard")
                .on_click([shown](const Event&) { ui::copy_text(shown); })(text("⎘ Copy"))),
        el("pre").cls("trigger-response-body")(text(shown)));
}

}  // namespace zolm::features
