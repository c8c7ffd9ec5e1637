/*
 * Draws the top of the Home page: a header with the polling state, interval choice, pause and
 * refresh, then the boxes for failed reads. What is shown comes from HomeView, and the buttons
 * either write its signals or start a load, sweep or sign-in with copies of them. Trouble in a
 * sweep appears both as a short warning in the bar and as text from home_notices, while overview
 * errors have a box of their own.
 */
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "features/common/refresh_button.hpp"
#include "features/home/home_sections.hpp"
#include "features/home/home_sign_in.hpp"
#include "services/chain_health_sweep.hpp"
#include "ui/node.hpp"

namespace zolm::features {

using ui::el;
using ui::Node;
using ui::text;

namespace {

// Interval choices: (label, seconds).
constexpr std::pair<const char*, std::uint64_t> kIntervals[] = {
    {"10s", 10}, {"30s", 30}, {"1m", 60}, {"5m", 300}};
// Used only in the wording of the chooser's title. recommended_poll_interval is not passed this
// value, so the two must be kept in step by hand.
constexpr std::uint64_t kMaxCallsPerSecond = 2;

// The pieces carry their own separators: the state text ends with a dot and each warning begins
// with one, so a warning can be absent without leaving a stray dot.
Node poll_bar(const HomeView& v) {
    const auto& p = v.poll;
    std::vector<Node> parts;
    // Tested before polling_enabled, so a sweep started by hand while polling is paused still
    // shows as running.
    if (p.sweep_running.get()) {
        parts.push_back(el("span").cls("home-live-dot")());
        parts.push_back(text("polling chains… · "));
    } else if (p.polling_enabled.get()) {
        const double duration = p.sweep_duration_secs.get();
        // Backoff is added to the chosen interval: 30 with a backoff of 60 reads "auto every 90s".
        // The sweep time is rounded to whole seconds, so 12.4 adds " (sweep 12s)", and it is left
        // out while the duration is 0.
        parts.push_back(text(fmt::format(
            "auto every {}s{} · ", p.poll_interval_secs.get() + p.poll_backoff_secs.get(),
            duration > 0 ? fmt::format(" (sweep {}s)", std::llround(duration)) : "")));
    } else {
        parts.push_back(text("chain polling paused · "));
    }
    // These are three separate reads with their own times, so one can be old while the others are
    // fresh.
    parts.push_back(text(fmt::format(
        "chains {} · checks {} · functions {}",
        home_unix_time_label(static_cast<std::int64_t>(v.newest_check), v.clock),
        home_unix_time_label(static_cast<std::int64_t>(v.overview.resource_health_at.get()),
                             v.clock),
        home_unix_time_label(static_cast<std::int64_t>(v.files.functions.last_fetched), v.clock))));
    // A warning at the end of the bar, explained by its title.
    auto warning = [](std::string title, std::string label) {
        return el("span")
            .cls("count-errors has-errors")
            .attr("title", std::move(title))(text(std::move(label)));
    };
    if (const auto count = p.poll_error_count.get(); count != 0) {
        parts.push_back(
            warning("Some workflows or queues failed to read on the last sweep — "
                    "full detail is in the Activity log.",
                    fmt::format(" · {} read error(s)", count)));
    }
    if (const auto backoff = p.poll_backoff_secs.get(); backoff != 0) {
        parts.push_back(
            warning("Azure is throttling or resetting connections, so polling has "
                    "backed off to reduce load.",
                    fmt::format(" · backing off ({}s)", backoff)));
    }
    return el("span").cls("home-asof")(std::move(parts));
}

Node interval_chooser(const HomeView& v) {
    const auto& plan = v.poll.plan.get();
    // Until a plan exists the title gives the cost of a sweep as 0 calls.
    const std::size_t calls = plan ? plan->calls() : 0;
    const std::uint64_t current = v.poll.poll_interval_secs.get();
    std::vector<Node> buttons;
    for (const auto& [label, secs] : kIntervals) {
        buttons.push_back(el("button")
                              .key(label)
                              .cls(secs == current ? "btn btn-small btn-primary" : "btn btn-small")
                              .on_click([poll = v.poll, secs = secs](const ui::Event&) {
                                  // Set before the interval, so code that reacts to the new value
                                  // already sees that the user picked it.
                                  poll.interval_user_set.set(true);
                                  poll.poll_interval_secs.set(secs);
                              })(text(label)));
    }
    return el("div")
        .cls("home-window-picker")
        .attr("title", fmt::format("Chain-poll interval. A sweep costs {} Azure call(s); {}s keeps "
                                   "that under {}/second. Faster settings risk throttling the "
                                   "whole subscription.",
                                   calls, recommended_poll_interval(calls),
                                   kMaxCallsPerSecond))(std::move(buttons));
}

}  // namespace

Node home_header(const HomeView& v) {
    const bool enabled = v.poll.polling_enabled.get();
    // Refresh starts both an overview load and a sweep, so the button counts as busy while either
    // is running.
    const bool busy = v.overview.loading.get() || v.poll.sweep_running.get();
    return el("div").cls("view-header")(
        el("h2")(text("Overview")), poll_bar(v), interval_chooser(v),
        el("button")
            .cls("icon-refresh-btn")
            .attr("title", enabled ? "Pause background polling" : "Resume background polling")
            .on_click([poll = v.poll](const ui::Event&) {
                // peek takes the value at the moment of the click, not the one this render saw in
                // enabled.
                poll.polling_enabled.set(!poll.polling_enabled.peek());
            })(text(enabled ? "⏸" : "▶")),
        refresh_button("Refresh now", busy,
                       [s = v.s, poll = v.poll, overview = v.overview, clock = v.props.clock] {
                           start_overview_load(s.config, overview);
                           start_home_sweep(s, poll, clock);
                       }));
}

// When poll_failure is set, its notice and advice are shown and the raw errors are ignored.
// Without it, the first lines of up to three raw errors are listed, or nothing if there are none.
Node home_notices(const HomeView& v) {
    const auto& failure = v.poll.poll_failure.get();
    const auto& errors = v.poll.poll_errors.get();
    if (!failure) {
        if (errors.empty()) return ui::placeholder();
        std::vector<Node> lines;
        for (std::size_t i = 0; i < errors.size() && i < 3; ++i) {
            // Keyed by position, because two errors can share the same first line.
            lines.push_back(
                el("div")
                    .key(fmt::format("e{}", i))
                    .cls("home-poll-error-line")(text(home_error_first_line(errors[i]))));
        }
        // Five errors give three lines and "…and 2 more"; exactly three give no extra line.
        if (errors.size() > 3) {
            lines.push_back(el("div").key("more").cls("home-poll-error-line home-poll-error-hint")(
                text(fmt::format("…and {} more — see the Activity log.", errors.size() - 3))));
        }
        return el("div").cls("az-error home-poll-errors")(std::move(lines));
    }
    // At most one of the two extra parts below is shown, but C++ evaluates the arguments of
    // ui::when either way. So missing_role_check and missing_role_advice run for every class of
    // failure and must accept whatever read it carries.
    const services::PollErrorClass cls = failure->error_class;
    return el("div").cls("az-error home-poll-errors")(
        el("div").cls("home-poll-error-line")(
            text(std::string(services::poll_error_notice(*failure)))),
        el("div").cls("home-poll-error-line home-poll-error-hint")(
            text("Full detail is in the Activity log.")),
        ui::when(cls == services::PollErrorClass::SessionExpired,
                 el("div").cls("home-poll-error-action")(
                     el("button")
                         .cls("btn btn-small btn-primary")
                         .on_click([s = v.s, poll = v.poll, overview = v.overview,
                                    clock = v.props.clock](const ui::Event&) {
                             sign_in_again(s, poll, overview, clock);
                         })(text("Sign in again")))),
        ui::when(cls == services::PollErrorClass::MissingRole,
                 el("div").cls("home-poll-error-line home-poll-error-hint home-poll-error-check")(
                     text("Check with: "),
                     el("code").cls("home-command")(
                         text(std::string(services::missing_role_check(failure->read)))),
                     text(std::string(services::missing_role_advice(failure->read))))));
}

// Unlike the poll errors, these lines are shown in full and without a limit, and each is keyed by
// its own text.
Node home_overview_errors(const HomeView& v) {
    const auto& errors = v.overview.errors.get();
    if (errors.empty()) return ui::placeholder();
    std::vector<Node> lines;
    for (const auto& line : errors)
        lines.push_back(el("div").key(line).cls("home-poll-error-line")(text(line)));
    return el("div").cls("az-error")(std::move(lines));
}

}  // namespace zolm::features
