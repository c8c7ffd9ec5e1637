#pragma once
// The Home tab: every chain of the profile kept fresh by a background poll that backs off when
// Azure throttles, what is still failing, what is running, dead-letter backlogs, regressions, the
// indicator tiles and the run-log console of a failed run. It stays mounted while other tabs are
// shown, so the poll goes on.

#include <cstddef>
#include <set>
#include <string>

#include "features/home/home_state.hpp"
#include "features/home/home_tasks.hpp"
#include "session/profile_session.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

struct HomePanelProps {
    session::ProfileSession session;
    // The present and the time zone (tests give a virtual clock).
    HomeClockSource clock = system_local_clock;

    bool operator==(const HomePanelProps&) const = default;
};

ui::Node HomePanel(const HomePanelProps& props);

struct StatTileProps {
    std::string label;
    std::string value;
    std::string sub;
    bool bad = false;
    // Says which failed reads the figure leaves out; empty when it leaves out none.
    std::string left_out;

    bool operator==(const StatTileProps&) const = default;
};

ui::Node StatTile(const StatTileProps& props);

// The "Show all {}" / "Show less" toggle of a card's clipped list; nothing for 5 rows or fewer.
struct ShowMoreProps {
    ui::Signal<std::set<std::string>> expanded;
    std::string key;
    std::size_t total = 0;

    bool operator==(const ShowMoreProps&) const = default;
};

ui::Node ShowMore(const ShowMoreProps& props);

}  // namespace zolm::features
