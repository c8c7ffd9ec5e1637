/*
 * Builds the detail view of one chain: it creates the state, ties effects to it and lays out the
 * header, the trigger panel, the figures and the two tabs. A trigger or the auto-check loop only
 * asks for a check by raising a counter; an effect watching that counter starts the work, and the
 * results come back through signals that redraw the view. Figures other screens wrote into the
 * session are copied in by a further effect. Each render makes a new state object, but its signals
 * and its check control carry over, so handlers and tasks from an earlier render still act on the
 * same view. The hooks run unconditionally and in a fixed order, which must stay so.
 */
#include "features/chain_detail/chain_detail_view.hpp"

#include <fmt/format.h>

#include "features/api_test/trigger_panel.hpp"
#include "features/chain_detail/chain_detail_signals.hpp"
#include "features/chain_detail/queues_section.hpp"
#include "features/common/number_text.hpp"
#include "services/chain_poll.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

// The view shows what the session holds of its chain, as the chain list and the Home tab do: the
// session's entry is never shallower than the deepest read of it ("⚡ Check all", this view's
// check, the Home sweep), so the chain has one set of figures wherever it is shown.
void follow_session(const DetailState& st) {
    // The session's signals are read with get, so the effect runs again when they change; the
    // view's own are only peeked at, so writing them does not set it off again.
    const auto& label = st.chain.label;
    const auto& runs = st.session.runs_by_chain.get();
    // Without an entry for this chain the view keeps what it has. Equal values are not written
    // again, which spares a needless redraw.
    if (const auto found = runs.find(label);
        found != runs.end() && st.workflow_runs.peek() != found->second) {
        st.workflow_runs.set(found->second);
    }
    const auto& counts = st.session.queue_counts_by_chain.get();
    if (const auto found = counts.find(label);
        found != counts.end() && st.queue_counts.peek() != found->second) {
        st.queue_counts.set(found->second);
    }
}

// The panel for triggering a step by hand. The step selector appears only when there is a choice
// to make, that is, from two steps up.
Node trigger_section(const DetailRef& st, const ui::Callback<>& on_triggered) {
    const auto& steps = st->chain.steps;
    // A position in the chain, not a workflow name, because a workflow may stand at two steps.
    // Picking the third option sends "2" and stores 2. The panel gets an empty workflow name if
    // the position lies beyond the last step, as it does in a chain without steps.
    const std::size_t chosen = st->trigger_step.get();
    std::vector<Node> step_options;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        step_options.push_back(el("option")
                                   .attr("value", std::to_string(i))
                                   .key(std::to_string(i))(text(steps[i].workflow)));
    }
    const auto& config = st->session.config;
    return el("div").cls("trigger-section")(
        el("div").cls("trigger-section-header")(
            el("span").cls("trigger-section-title")(text("▶ Trigger")),
            el("div").cls("detail-spacer")(),
            el("button")
                .cls("btn-icon trigger-close-btn")
                .attr("title", "Close trigger panel (Esc)")
                .on_click([st](const Event&) { st->trigger_open.set(false); })(text("✕"))),
        ui::when(steps.size() > 1, el("div").cls("trigger-step-select")(
                                       el("span").cls("trigger-label")(text("Step")),
                                       el("select")
                                           .cls("select-depth")
                                           .value(std::to_string(chosen))
                                           .on_change([st](const Event& e) {
                                               // A value that does not parse as a number leaves the
                                               // chosen step as it was.
                                               if (const auto n = parse_selector_number(e.value))
                                                   st->trigger_step.set(
                                                       static_cast<std::size_t>(*n));
                                           })(std::move(step_options)))),
        ui::component(TriggerPanel,
                      TriggerPanelProps{chosen < steps.size() ? steps[chosen].workflow : "", config,
                                        st->session.profile_dir, config.local_dir, on_triggered},
                      "TriggerPanel"));
}

Node tab_bar(const DetailState& st) {
    const bool queues_tab = st.active_tab.get() == DetailTab::Queues;
    const auto& chain = st.chain;
    Node queues_button = ui::placeholder();
    // A chain without queues gets no Queues tab, so the view stays on Workflows.
    if (!chain.queues.empty()) {
        // Drives a badge that is visible from either tab: a total of 3 shows "3 DL", 0 shows
        // nothing. The warning badge beside it depends on read errors alone, so both can show at
        // once.
        const std::int64_t dead = dead_letter_total(st.queue_counts.get());
        queues_button =
            el("button")
                .cls(queues_tab ? "detail-tab detail-tab-current" : "detail-tab")
                .on_click([tab = st.active_tab](const Event&) { tab.set(DetailTab::Queues); })(
                    text(fmt::format("Queues · {}", chain.queues.size())),
                    ui::when(
                        dead > 0,
                        el("span")
                            .cls("tab-badge tab-badge-bad")
                            .attr("title", fmt::format("{} dead-lettered message(s) across "
                                                       "this chain's queues",
                                                       dead))(text(fmt::format("{} DL", dead)))),
                    ui::when(!st.queue_errors.get().empty(),
                             el("span")
                                 .cls("tab-badge tab-badge-warn")
                                 .attr("title",
                                       "Some queue counts could not be read — open the "
                                       "Queues tab for details")(text("⚠"))));
    }
    return el("div").cls("detail-tabs")(
        el("button")
            .cls(queues_tab ? "detail-tab" : "detail-tab detail-tab-current")
            .on_click([tab = st.active_tab](const Event&) { tab.set(DetailTab::Workflows); })(
                text(fmt::format("Workflows · {}", chain.steps.size()))),
        std::move(queues_button));
}

// Lists the chain's other entries below the steps. They are keyed by position, so equal texts do
// not clash.
Node parallel_entries(const records::ChainDetail& chain) {
    if (chain.parallel_entries.empty()) return ui::placeholder();
    std::vector<Node> entries;
    entries.push_back(el("span").cls("parallel-label")(text("↳ also fed by")));
    for (std::size_t i = 0; i < chain.parallel_entries.size(); ++i) {
        entries.push_back(el("span")
                              .cls("parallel-entry")
                              .key(std::to_string(i))(text(chain.parallel_entries[i])));
    }
    return el("div").cls("parallel-section")(std::move(entries));
}

Node queue_notice_node(const DetailState& st) {
    const auto& s = st.session;
    // The namespace counts as known when it is configured or when the look-up found one. If it is
    // not known and no_namespace_found is also false, the look-up has not settled the matter yet.
    const bool known = !s.config.sb_namespace.empty() || s.found_namespace.get().has_value();
    const auto notice = queue_notice(st.queue_errors.get(), st.queue_counts.get(), known,
                                     s.no_namespace_found.get());
    if (!notice) return ui::placeholder();
    return el("div").cls(notice->cls).attr("title", notice->title)(text(notice->text));
}

}  // namespace

// Creates the view's state with its starting values. Every member made by a hook has to be created
// here on each render, in this order, with no condition around it.
DetailState use_detail_state(const session::ProfileSession& session,
                             const records::ChainDetail& chain) {
    DetailState st;
    st.session = session;
    st.chain = chain;
    // Starts empty and is filled by follow_session if the session already holds runs of this
    // chain, or else by the first check.
    st.workflow_runs = ui::use_signal(services::RunsMap{});
    st.run_errors = ui::use_signal(std::map<std::string, std::string>{});
    st.queue_counts = ui::use_signal(session::QueueCounts{});
    st.queue_errors = ui::use_signal(session::QueueErrors{});
    st.checking = ui::use_signal(false);
    st.check_error = ui::use_signal(std::optional<std::string>{});
    st.trigger_open = ui::use_signal(false);
    st.trigger_step = ui::use_signal(std::size_t{0});
    st.auto_check = ui::use_signal(false);
    st.auto_interval_secs = ui::use_signal(std::uint64_t{30});
    st.renaming = ui::use_signal(false);
    st.rename_draft = ui::use_signal(std::string{});
    st.expanded_step = ui::use_signal(std::optional<std::string>{});
    st.run_actions = ui::use_signal(RunActionsMap{});
    st.selected_runs = ui::use_signal(std::map<std::string, std::string>{});
    st.failed_runs_only = ui::use_signal(false);
    st.active_tab = ui::use_signal(DetailTab::Workflows);
    st.actions_loading = ui::use_signal(std::optional<std::pair<std::string, std::string>>{});
    // A counter rather than a flag: run_requested_checks compares it with the last number it
    // started, so running the effect again without a new request starts nothing.
    st.check_requests = ui::use_signal(std::uint64_t{0});
    // Shared by pointer, because running tasks must see later changes to it. The auto loop ends by
    // noticing that the generation here has moved on, which a fresh object per render would hide
    // from it.
    st.control = ui::use_hook([] { return std::make_shared<CheckControl>(); });
    return st;
}

Node ChainDetailView(const ChainDetailViewProps& props) {
    // Shared ownership lets click handlers and running tasks keep this state after the render that
    // made it is over.
    const DetailRef st =
        std::make_shared<const DetailState>(use_detail_state(props.session, props.chain));
    const auto panels = use_queue_panel_signals(props.session.config);
    // The Trigger cause matters while a check is running: it makes that check go round once more,
    // so that the new run can be picked up. An automatic request at such a time is dropped.
    const auto on_triggered = ui::use_callback<>([st] { request_check(*st, CheckCause::Trigger); });
    ui::use_effect([st] { run_requested_checks(st); });
    ui::use_effect([st] { follow_session(*st); });
    // Reading the switch, the interval and the sample size with get makes a change to any of them
    // run this effect again.
    ui::use_effect([st] {
        const bool on = st->auto_check.get();
        const std::uint64_t interval = st->auto_interval_secs.get();
        // A new sample size replaces the loop too, like a new interval.
        (void)st->session.run_depth.get();
        if (on) {
            // Starting a loop raises the generation, which retires the one before. Going from 30
            // to 60 seconds, the old loop wakes once more, sees a newer generation and ends
            // without a check; the new one asks for its first check after 60 seconds.
            start_auto_loop(st, interval);
        } else {
            // Nothing is cancelled at once: a sleeping loop ends when it next wakes.
            stop_auto_loop(*st);
        }
    });

    const auto& chain = props.chain;
    static const services::WorkflowDigests kNoDigests;
    const auto& digests = st->session.run_digests.get();
    const auto chain_digests = digests.find(chain.label);
    // Worked out once per render and passed to the header, the steps table and the banner, so all
    // three show the same figures. A chain without stored digests uses the empty set.
    const auto kpis =
        step_kpis(chain.steps, st->workflow_runs.get(),
                  chain_digests == digests.end() ? kNoDigests : chain_digests->second);
    const bool queues_tab = st->active_tab.get() == DetailTab::Queues;
    const auto& check_error = st->check_error.get();

    // Stays a placeholder if the Queues tab is active for a chain that has no queues.
    Node content = ui::placeholder();
    if (!queues_tab) {
        content = el("div")(steps_table(st, kpis), parallel_entries(chain));
    } else if (!chain.queues.empty()) {
        content =
            el("div")(queue_notice_node(*st),
                      ui::component(QueuesSection,
                                    QueuesSectionProps{props.session, chain.queues,
                                                       st->queue_counts, st->queue_errors, panels},
                                    "QueuesSection"));
    }
    // The arguments of ui::when are evaluated even if its condition is false, hence value_or for
    // the error text. The trigger panel and the banner use a plain conditional instead, so they
    // are built only when shown.
    return el("div").cls("chain-detail")(
        detail_header(st, kpis),
        ui::when(check_error.has_value(),
                 el("div").cls("detail-check-error")(text(check_error.value_or("")))),
        st->trigger_open.get() ? trigger_section(st, on_triggered) : ui::placeholder(),
        st->workflow_runs.get().empty() ? ui::placeholder() : kpi_banner(kpis), tab_bar(*st),
        std::move(content));
}

}  // namespace zolm::features
