#pragma once
// The activity drawer: a launcher fixed at the window's bottom right with a badge of the errors the
// user has not seen yet, and a drawer that lists the process-wide activity log newest first, with
// level filters, copy, clear and expandable details.

#include <optional>
#include <string>
#include <vector>

#include "records/activity_log.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct ActivityPanelProps {
    bool operator==(const ActivityPanelProps&) const = default;
};

ui::Node ActivityPanel(const ActivityPanelProps& props);

struct ActivityRowProps {
    records::ActivityEvent event;
    bool operator==(const ActivityRowProps&) const = default;
};

// One entry of the drawer; its expanded flag belongs to its position in the list.
ui::Node ActivityRow(const ActivityRowProps& props);

// The entries a filter keeps, newest first; no filter keeps everything.
std::vector<records::ActivityEvent> visible_activity_events(
    const std::vector<records::ActivityEvent>& events,
    std::optional<records::ActivityLevel> level_filter);

// "[time] level — action target", then the detail on a second line indented by four blanks.
std::string format_activity_line(const records::ActivityEvent& event);

}  // namespace zolm::features
