// The top of the chain detail view: the name with its rename box, the chain's size, the portal
// link, the health figures and the check controls; and the duration and stuck-run cards.

#include <fmt/format.h>

#include "features/chain_detail/chain_detail_signals.hpp"
#include "features/common/chain_rename.hpp"
#include "features/common/number_text.hpp"
#include "features/common/portal_button.hpp"
#include "records/chain_names.hpp"
#include "services/azure/portal_links.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

std::string display_name(const DetailState& st) {
    return records::chain_display_name(st.session.chain_names.get(), st.chain.label);
}

// Shared by Enter and Save. The names map is replaced by what `commit_chain_rename` returns for
// this chain's label and the current draft, and then the box closes. The label is the key
// throughout, so a renamed chain is still found by its original label.
void commit_rename(const DetailState& st) {
    const auto& names = st.session.chain_names;
    names.set(commit_chain_rename(st.session.profile_dir, names.peek(), st.chain.label,
                                  st.rename_draft.peek()));
    st.renaming.set(false);
}

// Draws one of two forms, chosen by `renaming`: the heading with its Rename button, or the edit
// box with Save and Cancel. The draft lives in a signal and not in the input element, so a redraw
// of the header does not lose typed text.
Node name_block(const DetailRef& st) {
    if (!st->renaming.get()) {
        // The original label is shown beside the heading only when the names map has an entry for
        // it; otherwise the heading stands alone.
        const bool named = st->session.chain_names.get().contains(st->chain.label);
        return el("div").cls("detail-name")(
            el("h2").attr("title", display_name(*st))(text(display_name(*st))),
            ui::when(named, el("span")
                                .cls("detail-original")
                                .attr("title", st->chain.label)(text(st->chain.label))),
            el("button").cls("btn btn-small").on_click([st](const Event&) {
                // Seeds the draft before the box opens, so the input starts from the name on show
                // and not from text left by an earlier cancelled edit.
                st->rename_draft.set(display_name(*st));
                st->renaming.set(true);
            })(text("Rename")));
    }
    return el("div").cls("detail-name")(
        el("input")
            .cls("rename-input")
            .attr("type", "text")
            .attr("spellcheck", "false")
            .value(st->rename_draft.get())
            .on_input([st](const std::string& v) { st->rename_draft.set(v); })
            .on("keydown",
                [st](const Event& e) {
                    // Only Enter is handled here; the text itself has already reached the draft
                    // through the input handler, which is where `commit_rename` reads it.
                    if (e.key == "Enter") commit_rename(*st);
                }),
        el("button").cls("btn btn-small").on_click([st](const Event&) {
            commit_rename(*st);
        })(text("Save")),
        el("button").cls("btn btn-small").on_click([st](const Event&) {
            // Leaves the draft as it is, since the next Rename overwrites it.
            st->renaming.set(false);
        })(text("Cancel")));
}

// One labelled number of the header. `band` is a colour class such as "kpi-warn"; an empty one, as
// `rate_class` gives without a rate, leaves the plain value class.
Node figure(const char* label, const char* title, std::string value, const std::string& band) {
    return el("span")
        .cls("header-kpi")
        .attr("title", title)(
            el("span").cls("header-kpi-lbl")(text(label)),
            el("span").cls(band.empty() ? "header-kpi-val"
                                        : "header-kpi-val " + band)(text(std::move(value))));
}

// The figures name the runs they cover when the picker asks for more than the runs held: a new
// sample is read only by the next check.
Node sample_label(const DetailState& st, const StepKpis& kpis) {
    // For example, with the picker at 100 and at most 50 runs held for any step, the label reads
    // "last 50"; once a step holds 100 it disappears.
    const std::uint32_t sample = st.session.run_depth.get();
    // Without held runs the figures can only come from the chain's health entry, whose sample
    // `kpis` says nothing about, so no label is drawn.
    const auto held =
        st.workflow_runs.get().empty() ? std::nullopt : shallower_sample(kpis, sample);
    if (!held) return ui::placeholder();
    return el("span")
        .cls("header-kpi-sample")
        .attr("title", fmt::format("These figures cover the last {} runs of each workflow; Check "
                                   "reads the last {}",
                                   *held, sample))(text(fmt::format("last {}", *held)));
}

// Gathers the two possible sources, the view's own runs and the session's health entry for this
// label, and lets `header_figures` choose. The health entry is passed as a pointer into the map,
// null when the chain has none; the result is a copy, so nothing keeps that pointer.
Node header_figures_group(const DetailState& st, const StepKpis& kpis) {
    const auto& health_map = st.session.chain_health.get();
    const auto found = health_map.find(st.chain.label);
    const auto figures =
        header_figures(kpis, !st.workflow_runs.get().empty(), st.queue_counts.get(),
                       found == health_map.end() ? nullptr : &found->second);
    // With neither source the whole group is left out, its spinner included; during a first check
    // the disabled "Checking…" button is then the sign of progress in this header.
    if (!figures) return ui::placeholder();
    return el("div").cls("header-kpis")(
        figure("Succ", "Success rate across the sampled run history",
               header_rate_text(figures->rate), rate_class(figures->rate)),
        figure("DL", "Dead-letter messages across this chain's queues",
               std::to_string(figures->dead_letters), dead_letter_class(figures->dead_letters)),
        figure("Streak", "Longest consecutive recent-failure streak across the chain's workflows",
               std::to_string(figures->streak), streak_class(figures->streak)),
        sample_label(st, kpis),
        ui::when(st.checking.get(),
                 el("span").cls("header-kpi-spinner").attr("title", "Refreshing…")()));
}

// Builds the options from value and label pairs. The values are the texts the change handlers
// parse back into numbers, so a new entry needs a plain number as its value, whatever its label
// says.
Node options(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<Node> out;
    for (const auto& [value, label] : list)
        out.push_back(el("option").attr("value", value)(text(label)));
    return ui::fragment(std::move(out));
}

// The toggles flip their signal in place through `update`, so each click acts on the current value
// and not on the one captured when the row was drawn.
Node controls_row(const DetailRef& st) {
    const bool open = st->trigger_open.get();
    const bool checking = st->checking.get();
    const bool auto_on = st->auto_check.get();
    return el("div").cls("detail-controls")(
        el("button")
            .cls(open ? "btn btn-trigger-toggle active" : "btn btn-trigger-toggle")
            .attr("title", open ? "Click to close the trigger panel" : "Open the trigger panel")
            .on_click([st](const Event&) { st->trigger_open.update([](bool& v) { v = !v; }); })(
                text(open ? "✕ Close Trigger" : "▶ Trigger")),
        el("select")
            .cls("select-depth")
            .value(std::to_string(st->session.run_depth.get()))
            .on_change([st](const Event& e) {
                // The bound matches the cast to 32 bits below. A text that does not parse leaves
                // the depth unchanged.
                if (const auto n = parse_selector_number(e.value, UINT32_MAX))
                    st->session.run_depth.set(static_cast<std::uint32_t>(*n));
            })(options({{"20", "Last 20"}, {"50", "Last 50"}, {"100", "Last 100"}})),
        el("button")
            .cls("btn btn-primary")
            .attr_if(checking, "disabled")
            .on_click([st](const Event&) { request_check(*st, CheckCause::Button); })(
                text(checking ? "Checking…" : "Check")),
        el("button")
            .cls(auto_on ? "btn btn-poll active" : "btn btn-poll")
            .on_click([st](const Event&) { st->auto_check.update([](bool& v) { v = !v; }); })(
                text(auto_on ? "Auto: ON" : "Auto: OFF")),
        ui::when(auto_on,
                 el("select")
                     .cls("select-depth")
                     .value(std::to_string(st->auto_interval_secs.get()))
                     .on_change([st](const Event& e) {
                         // The unit is seconds whatever the label says: "5m" stores 300. The
                         // handler only stores the number; it does not itself start or replace a
                         // loop.
                         if (const auto n = parse_selector_number(e.value))
                             st->auto_interval_secs.set(*n);
                     })(options({{"15", "15s"}, {"30", "30s"}, {"60", "1m"}, {"300", "5m"}}))));
}

}  // namespace

// Lays out the name, the figures and the controls in that order. `kpis` comes from the caller and
// is used only for the health figures; the step and queue counts come from the chain record, so
// they show even before any run is read. A chain without queues gets no queue count.
Node detail_header(const DetailRef& st, const StepKpis& kpis) {
    const auto& config = st->session.config;
    const auto& chain = st->chain;
    return el("div").cls("detail-header")(
        name_block(st),
        el("div").cls("detail-figures")(
            el("span")
                .cls("detail-stat")
                .attr("title",
                      "Workflows in this chain")(text(fmt::format("⚙ {}", chain.steps.size()))),
            ui::when(!chain.queues.empty(), el("span")
                                                .cls("detail-stat")
                                                .attr("title", "Queues in this chain")(text(
                                                    fmt::format("✉ {}", chain.queues.size())))),
            portal_button(azure::portal_site_url(config.tenant, config.subscription,
                                                 config.resource_group, config.app_name),
                          "Open Logic App in Azure Portal", PortalButtonLook::Labelled),
            header_figures_group(*st, kpis), el("div").cls("detail-spacer")()),
        controls_row(st));
}

// Turns the result of `duration_cards` into two cards. An empty p95 text leaves its line blank.
Node kpi_banner(const StepKpis& kpis) {
    const auto cards = duration_cards(kpis);
    // Decides both the colour and the line below the number, so the two cannot disagree: 0 is good
    // with "none", 1 or more is bad with "exceeding p95".
    const bool stuck = cards.stuck != 0;
    return el("div").cls("kpi-banner")(
        el("div").cls("kpi-card")(el("div").cls("kpi-label")(text("Avg Duration")),
                                  el("div").cls("kpi-value")(text(cards.average)),
                                  el("div").cls("kpi-sub")(text(cards.p95))),
        el("div").cls("kpi-card")(
            el("div").cls("kpi-label")(text("Stuck Runs")),
            el("div").cls(stuck ? "kpi-value kpi-bad"
                                : "kpi-value kpi-good")(text(std::to_string(cards.stuck))),
            el("div").cls("kpi-sub")(text(stuck ? "exceeding p95" : "none"))));
}

}  // namespace zolm::features
