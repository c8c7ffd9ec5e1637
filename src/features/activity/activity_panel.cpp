// The activity drawer. It never writes entries: it copies the process-wide store when its change
// counter moves, so an idle log costs one atomic read per poll and no render at all.

#include "features/activity/activity_panel.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/hooks.hpp"
#include "ui/task.hpp"
#include "ui/window_services.hpp"

namespace zolm::features {

using records::ActivityEvent;
using records::ActivityLevel;
using ui::el;
using ui::Event;
using ui::Node;
using ui::text;
using ui::when;

namespace {

// Roughly the longest a new entry or error waits before the drawer and the badge show it.
constexpr std::chrono::milliseconds kPollInterval{750};

// The pointers refer to string literals, so copies of this struct can be kept freely.
struct LevelLook {
    const char* row_class;
    const char* icon;
    const char* word;
};

// Info leaves the switch and shares the final return, which also gives a value outside the enum a
// look. With no default case, a compiler can warn when a new level is not handled.
LevelLook look_of(ActivityLevel level) {
    switch (level) {
        case ActivityLevel::Ok:
            return {"activity-row activity-ok", "✓", "ok"};
        case ActivityLevel::Warn:
            return {"activity-row activity-warn", "!", "warn"};
        case ActivityLevel::Error:
            return {"activity-row activity-error", "✕", "error"};
        case ActivityLevel::Info:
            break;
    }
    return {"activity-row activity-info", "·", "info"};
}

using LevelFilter = std::optional<ActivityLevel>;

// The current value marks the active pill, while the signal is only written on a click. Clicking
// the active pill sets the same filter again; it does not switch back to all.
Node filter_pill(const ui::Signal<LevelFilter>& level_filter, const LevelFilter& current,
                 LevelFilter selects, const char* label, const char* level_word) {
    std::string cls = "activity-filter-pill";
    // Two empty optionals compare equal, which marks "All" when no filter is set.
    if (current == selects) cls += " active";
    // level_word doubles as a CSS class; it may be empty but not null, since its first character
    // is read.
    if (*level_word) cls += std::string(" ") + level_word;
    return el("button").cls(std::move(cls)).on_click([level_filter, selects](const Event&) {
        level_filter.set(selects);
    })(text(label));
}

// Newlines go between entries only, with none after the last; an entry with a detail brings its
// own inner line break.
std::string join_lines(const std::vector<ActivityEvent>& events) {
    std::string joined;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += format_activity_line(events[i]);
    }
    return joined;
}

}  // namespace

std::vector<ActivityEvent> visible_activity_events(const std::vector<ActivityEvent>& events,
                                                   std::optional<ActivityLevel> level_filter) {
    std::vector<ActivityEvent> visible;
    visible.reserve(events.size());
    // The store's order is taken as oldest first and walked backwards: entries a (Ok), b (Error),
    // c (Ok) with the filter Ok give c, a.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (!level_filter || it->level == *level_filter) visible.push_back(*it);
    }
    return visible;
}

std::string format_activity_line(const ActivityEvent& event) {
    std::string line = "[" + event.time + "] " + look_of(event.level).word + " — " + event.action +
                       " " + event.target;
    // Only the start of the detail is indented; further lines inside it stay as they are. Time
    // 10:15, level Warn, action save, target cfg and detail late give "[10:15] warn — save cfg"
    // and then "    late".
    if (!event.detail.empty()) line += "\n    " + event.detail;
    return line;
}

Node ActivityRow(const ActivityRowProps& props) {
    const auto expanded = ui::use_signal(false);
    const ActivityEvent& event = props.event;
    const bool has_detail = !event.detail.empty();
    const bool open = expanded.get();
    const LevelLook look = look_of(event.level);

    // look.row_class already carries the base class and the level class, so only the extra one is
    // appended.
    std::string cls = look.row_class;
    if (has_detail) cls += " clickable";
    Node row =
        el("div")
            .cls(std::move(cls))
            .on_click([expanded, has_detail](const Event&) {
                // The flag is read at the time of the click, not taken from the render, so each
                // click flips the latest state. Rows without a detail keep the handler but do
                // nothing.
                if (has_detail) expanded.set(!expanded.peek());
            })(el("span").cls("activity-time")(text(event.time)),
               el("span").cls("activity-icon")(text(look.icon)),
               el("span").cls("activity-action")(text(event.action)),
               el("span").cls("activity-target")(text(event.target)),
               when(has_detail, el("span").cls("activity-expand-hint")(text(open ? "▼" : "▶"))));
    // The detail is the row's next sibling, not its child, so the row keeps its one-line layout.
    Node detail =
        when(has_detail && open, el("div").cls("activity-detail")(el("pre")(text(event.detail))));
    return ui::fragment(ui::nodes(std::move(row), std::move(detail)));
}

// Works on its own copies of the store: the poll refreshes the entries and the error count, each
// render filters the entries, and the buttons change both the store and the copies.
Node ActivityPanel(const ActivityPanelProps&) {
    // Read before the first copy of the entries: whatever is logged between that copy and the
    // poll's first pass moves the counter past this value and is picked up by that pass.
    const std::uint64_t first_change =
        ui::use_hook([] { return records::activity_change_count(); });
    const auto drawer_open = ui::use_signal(false);
    const auto events = ui::use_signal_with<std::vector<ActivityEvent>>(
        [] { return records::activity_snapshot(); });
    const auto unseen_errors =
        ui::use_signal_with<std::uint64_t>([] { return records::activity_error_count(); });
    const auto level_filter = ui::use_signal<LevelFilter>(std::nullopt);

    // The loop has no exit of its own. It captures the signals by value, so it writes to the same
    // state the render reads.
    ui::use_coroutine([events, unseen_errors, first_change]() -> ui::Task {
        std::uint64_t last_change = first_change;
        for (;;) {
            co_await ui::sleep(kPollInterval);
            // The counter is read before the snapshot. If it reads 6 and another entry makes it 7
            // before the copy, the next pass sees 7 and copies once more; the other order could
            // miss that entry until something else is logged.
            const std::uint64_t change = records::activity_change_count();
            if (change == last_change) continue;
            last_change = change;
            events.set(records::activity_snapshot());
            unseen_errors.set(records::activity_error_count());
        }
    });

    const bool is_open = drawer_open.get();
    const std::uint64_t unseen = unseen_errors.get();
    const std::vector<ActivityEvent>& all = events.get();
    const LevelFilter filter = level_filter.get();
    // Filtered from the local copy on each render, so changing the filter does not touch the
    // store.
    std::vector<ActivityEvent> visible = visible_activity_events(all, filter);

    auto toggle_activity_drawer = [drawer_open, unseen_errors](const Event&) {
        // Taken before the flag is flipped, as only opening resets the errors; closing leaves the
        // count alone.
        const bool was_open = drawer_open.peek();
        drawer_open.set(!was_open);
        if (!was_open) {
            // Opening is the user's acknowledgement of every error so far, in all windows.
            records::reset_activity_error_count();
            unseen_errors.set(0);
        }
    };
    Node launcher =
        el("button")
            .cls(unseen > 0 ? "activity-fab activity-fab-alert" : "activity-fab")
            .attr("title", unseen > 0 ? std::to_string(unseen) + " new error(s) — click to view"
                                      : std::string("Activity log"))
            .on_click(toggle_activity_drawer)(text("📋"),
                                              when(unseen > 0, el("span").cls("activity-fab-badge")(
                                                                   text(std::to_string(unseen)))));

    // Every use_ call of this component stands above this return, so open and closed renders make
    // the same calls in the same order; new ones belong above it too. The placeholder takes the
    // drawer's position in the fragment.
    if (!is_open) return ui::fragment(ui::nodes(std::move(launcher), ui::placeholder()));

    std::vector<Node> rows;
    rows.reserve(visible.size());
    for (const auto& event : visible)
        rows.push_back(ui::component(ActivityRow, ActivityRowProps{event}, "ActivityRow"));
    // The filter is tested for presence, so an empty log under a filter still shows the filter's
    // message.
    Node body_content =
        visible.empty() ? el("div").cls("activity-empty")(text(
                              filter ? "No events match this filter."
                                     : "No activity yet — actions and errors will appear here."))
                        : ui::fragment(std::move(rows));

    // Shown and total entries, such as "3 / 10". This, the rows and the empty test must come
    // before the next statement moves the visible list away.
    const std::string count = std::to_string(visible.size()) + " / " + std::to_string(all.size());
    // The copy takes the list of this render, which is what the user sees when clicking.
    auto copy_activity_log = [shown = std::move(visible)](const Event&) {
        ui::copy_text(join_lines(shown));
    };
    auto clear_activity_click = [events, unseen_errors](const Event&) {
        records::clear_activity();
        // The local copies are emptied at once, so the drawer and the badge need not wait for the
        // next poll.
        events.set({});
        unseen_errors.set(0);
    };

    // Info has no pill of its own; its entries appear under "All" only.
    Node drawer = el("div").cls("activity-drawer")(
        el("div").cls("activity-drawer-header")(
            el("span").cls("activity-drawer-title")(text("Activity")),
            el("span").cls("activity-drawer-count")(text(count)),
            el("div").cls("activity-filters")(
                filter_pill(level_filter, filter, std::nullopt, "All", ""),
                filter_pill(level_filter, filter, ActivityLevel::Error, "Errors", "error"),
                filter_pill(level_filter, filter, ActivityLevel::Warn, "Warns", "warn"),
                filter_pill(level_filter, filter, ActivityLevel::Ok, "Ok", "ok")),
            el("div").cls("activity-spacer")(),
            el("button")
                .cls("btn btn-small")
                .attr("title", "Copy visible events as text")
                .on_click(std::move(copy_activity_log))(text("Copy")),
            el("button")
                .cls("btn btn-small")
                .attr("title", "Clear in-memory log (file on disk is preserved)")
                .on_click(std::move(clear_activity_click))(text("Clear")),
            el("button")
                .cls("btn-icon activity-close-btn")
                .attr("title", "Close")
                .on_click([drawer_open](const Event&) { drawer_open.set(false); })(text("✕"))),
        el("div").cls("activity-drawer-body")(std::move(body_content)));

    return ui::fragment(ui::nodes(std::move(launcher), std::move(drawer)));
}

}  // namespace zolm::features
