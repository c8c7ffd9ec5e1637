#include "features/diagnostics/diagnostics_panel.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/text.hpp"
#include "features/diagnostics/diagnostics_tasks.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

namespace {

Node name_field(const char* label, const ui::Signal<std::string>& value,
                const char* placeholder = nullptr) {
    return el("div").cls("az-field")(
        el("label")(text(label)),
        el("input")
            .attr("type", "text")
            .attr_if(placeholder != nullptr, "placeholder", placeholder ? placeholder : "")
            .value(value.get())
            .on_input([value](const std::string& typed) { value.set(typed); })());
}

Node run_button(bool running, std::function<void()> start) {
    return el("button")
        .cls("btn btn-small btn-primary")
        .attr_if(running, "disabled")
        .on_click([start = std::move(start)](const Event&) { start(); })(
            text(running ? "Probing…" : "Run probe"));
}

Node outcome_view(const std::optional<ProbeOutcome>& outcome, const char* success_words) {
    if (!outcome) return ui::placeholder();
    if (outcome->millis) {
        return el("div").cls("summary-bar")(el("span").cls("summary-item count-ok")(
            text(fmt::format("✅ {} {}ms", success_words, *outcome->millis))));
    }
    return el("div").cls("az-error")(text("❌ " + outcome->failure));
}

}  // namespace

Node DiagnosticsPanel(const DiagnosticsPanelProps& props) {
    const auto vault_name = ui::use_signal(std::string{});
    const auto secret_name = ui::use_signal(std::string{});
    const ProbeSignals kv{ui::use_signal(false), ui::use_signal(std::optional<ProbeOutcome>{})};
    const auto queue_name = ui::use_signal(std::string{});
    const ProbeSignals sb{ui::use_signal(false), ui::use_signal(std::optional<ProbeOutcome>{})};

    auto start_kv_probe = [=] {
        std::string vault(trim(vault_name.peek()));
        std::string secret(trim(secret_name.peek()));
        if (vault.empty() || secret.empty()) return;
        kv.running.set(true);
        kv.result.set(std::nullopt);
        ui::spawn([=] { return kv_probe_task(vault, secret, kv); });
    };
    auto start_sb_probe = [=, config = props.session.config,
                           found = props.session.found_namespace] {
        std::string queue(trim(queue_name.peek()));
        if (queue.empty()) return;
        std::string ns =
            config.sb_namespace.empty() ? found.peek().value_or("") : config.sb_namespace;
        sb.running.set(true);
        sb.result.set(std::nullopt);
        ui::spawn([=] {
            return sb_probe_task(config.subscription, config.resource_group, ns, queue, sb);
        });
    };

    const bool kv_running = kv.running.get();
    const bool sb_running = sb.running.get();
    return el("div").cls("view-panel")(
        el("div").cls("view-header")(el("h2")(text("Diagnostic Probes"))),
        el("div").cls("panel-note")(text(
            "These run from this machine's current az session, not from inside the Function/Logic "
            "App itself — they check whether the credential and network path work at all, not the "
            "app's exact runtime network path. Cosmos, SQL, and true intra-app connectivity probes "
            "aren't implemented here: the original design calls for a tiny probe function "
            "deployed inside the Function App, which this tool doesn't provision.")),
        el("div").cls("app-card")(
            el("div").cls("card-header")(el("h3")(text("Key Vault: resolve a secret"))),
            name_field("Vault name", vault_name), name_field("Secret name", secret_name),
            run_button(kv_running, start_kv_probe), outcome_view(kv.result.get(), "Resolved in")),
        el("div").cls("app-card")(
            el("div").cls("card-header")(el("h3")(text("Service Bus: send/receive round trip"))),
            el("div").cls("panel-note")(text(
                "Sends a small test message to the queue below, then receives it back and deletes "
                "it. It runs only on an empty queue, receives under a lock and deletes only its "
                "own "
                "message — anything else it is handed goes back to the queue untouched.")),
            name_field("Queue name", queue_name, "probe-queue"),
            run_button(sb_running, start_sb_probe),
            outcome_view(sb.result.get(), "Round trip in")));
}

}  // namespace zolm::features
