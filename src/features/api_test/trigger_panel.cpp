/*
 * Draws the panel that sends a test payload to one workflow. Its signals tie the parts together: a
 * coroutine is handed the editor's signals to fill in the sample, an effect looks up the callback
 * address, and Send passes address and payload to start_send_trigger along with the signals for
 * the answer and the sending state. Saved payloads are listed from the profile folder, loaded into
 * the editor by a click and listed again after a save.
 */
#include "features/api_test/trigger_panel.hpp"

#include <fmt/format.h>

#include "features/api_test/api_test_state.hpp"
#include "features/api_test/api_test_tasks.hpp"
#include "features/api_test/request_address.hpp"
#include "features/api_test/request_store.hpp"
#include "features/api_test/response_view.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

// An address whose look-up failed reads "ERROR: {reason}" and can never be sent to.
bool usable_url(const std::optional<std::string>& url) {
    // The "ERROR" prefix is what marks a failure in the address signal. url_element tests the same
    // prefix and the effect below writes it, so the three have to change together.
    return url && !url->starts_with("ERROR");
}

Node url_element(bool fetching, const std::optional<std::string>& url) {
    // A running look-up takes precedence over an address or error already in the signal.
    if (fetching) return el("span").cls("trigger-url fetching")(text("Fetching..."));
    if (!url) return el("span").cls("trigger-url")(text("—"));
    if (url->starts_with("ERROR")) return el("span").cls("trigger-url error")(text(*url));
    // Only this shown form reaches the screen, shortened in the text and whole in the tooltip.
    // Send takes the address from the signal, so neither form affects where the request goes.
    const std::string shown = read_request_address(*url).shown;
    return el("span").cls("trigger-url ok").attr("title", shown)(text(shorten_callback_url(shown)));
}

// One workflow's panel. A new workflow is a new instance (see TriggerPanel): its state starts
// afresh and the tasks of the old one end with it, so a late answer for the old workflow is never
// shown for the new one.
Node TriggerPanelBody(const TriggerPanelProps& props) {
    // Without a workspace the default event; otherwise the editor is empty until the sample is
    // read from the workspace.
    auto initial = ui::use_signal(default_cloud_event());
    // The editor's text is kept apart from `initial`, which holds what Reset brings back; typing
    // changes only this one.
    auto payload = ui::use_signal(props.local_dir.empty() ? default_cloud_event() : std::string());
    ui::use_coroutine([local_dir = props.local_dir, workflow = props.workflow, initial, payload] {
        return read_sample_payload_task(local_dir, workflow, initial, payload);
    });
    auto callback_url = ui::use_signal(std::optional<std::string>{});
    auto fetching = ui::use_signal(false);
    auto response = ui::use_signal(std::optional<ShownResponse>{});
    auto sending = ui::use_signal(false);
    auto saved_names = ui::use_signal_with<std::vector<std::string>>(
        [&] { return list_payloads(props.profile_dir, props.workflow); });
    auto save_name = ui::use_signal(std::string{});
    auto save_error = ui::use_signal(std::optional<std::string>{});

    ui::use_effect([config = props.config, workflow = props.workflow, callback_url, fetching] {
        // No look-up is started without a workflow. The text begins with "ERROR", so it is drawn
        // as an error and usable_url keeps Send disabled.
        if (workflow.empty()) {
            callback_url.set("ERROR: no workflow is chosen");
            return;
        }
        start_fetch_callback_url(config, workflow, callback_url, fetching);
    });

    const auto& url = callback_url.get();
    const bool is_sending = sending.get();

    std::vector<Node> pills;
    for (const auto& name : saved_names.get()) {
        pills.push_back(el("button")
                            .cls("btn btn-small")
                            .key(name)
                            .on_click([dir = props.profile_dir, workflow = props.workflow, name,
                                       payload](const Event&) {
                                // When the file can no longer be loaded, the editor keeps its
                                // text. Inside this handler `text` is the loaded payload and hides
                                // the ui function of that name, which the button's label uses
                                // outside it.
                                if (auto text = load_payload(dir, workflow, name)) {
                                    payload.set(std::move(*text));
                                }
                            })(text(name)));
    }

    return el("div").cls("trigger-panel")(
        el("h3")
            .cls("trigger-title")
            .attr("title", props.workflow)(text(fmt::format("Trigger: {}", props.workflow))),
        el("div").cls("trigger-url-row")(el("span").cls("trigger-label")(text("Callback URL")),
                                         url_element(fetching.get(), url)),
        ui::when(
            !saved_names.get().empty(),
            el("div").cls("trigger-saved")(el("span").cls("trigger-label")(text("Saved payloads")),
                                           el("div").cls("trigger-pills")(std::move(pills)))),
        el("div").cls("trigger-editor-wrap")(
            el("div").cls("trigger-editor-header")(
                el("span").cls("trigger-label")(text("Payload (JSON)")),
                el("div").cls("trigger-editor-actions")(
                    el("button").cls("btn btn-small").on_click([payload](const Event&) {
                        // Without a formatted result the editor stays as it is, so pressing Format
                        // does not lose what was typed.
                        if (auto pretty = pretty_json_text(payload.peek())) {
                            payload.set(std::move(*pretty));
                        }
                    })(text("Format")),
                    el("button").cls("btn btn-small").on_click([payload, initial](const Event&) {
                        // Reads `initial` at the click, so a sample put there after the first
                        // drawing is what comes back.
                        payload.set(initial.peek());
                    })(text("Reset")))),
            el("textarea")
                .cls("code-editor trigger-editor")
                .attr("spellcheck", "false")
                .value(payload.get())
                .on_input([payload](const std::string& v) { payload.set(v); })),
        save_row({"payload name...", props.profile_dir.empty(), save_name, save_error,
                  [dir = props.profile_dir, workflow = props.workflow, payload,
                   saved_names](const std::string& name) {
                      // Saving comes before listing, so that a new name shows among the buttons at
                      // once. The refusal is returned to save_row, which shows it under the input.
                      auto refused = save_payload(dir, workflow, name, payload.peek());
                      saved_names.set(list_payloads(dir, workflow));
                      return refused;
                  }}),
        el("div").cls("trigger-action-row")(
            el("button")
                .cls("btn-primary trigger-btn")
                .attr_if(!usable_url(url) || is_sending, "disabled")
                .on_click([callback_url, payload, workflow = props.workflow,
                           on_triggered = props.on_triggered, response, sending](const Event&) {
                    // Checked again at the click because the address may have changed since the
                    // button was drawn; it also makes the dereference in the next call valid.
                    if (!usable_url(callback_url.peek())) return;
                    start_send_trigger(*callback_url.peek(), payload.peek(), workflow, on_triggered,
                                       response, sending);
                })(text(is_sending ? "Sending..." : "Send"))),
        response_view(response));
}

}  // namespace

ui::Node TriggerPanel(const TriggerPanelProps& props) {
    // The key is what gives another workflow its own instance; without it, the edited payload and
    // the last response could carry over from one workflow to the next.
    return ui::component(TriggerPanelBody, props, "TriggerPanelBody").key(props.workflow);
}

}  // namespace zolm::features
