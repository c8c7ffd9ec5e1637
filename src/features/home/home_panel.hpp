#pragma once
// The Home tab: every chain of the profile kept fresh by a background poll that backs off when
// Azure throttles, what is still failing, what is running, dead-letter backlogs, regressions, the
// indicator tiles and the run-log console of a failed run. It stays mounted while other tabs are
// shown, so the poll goes on.

#include "features/home/home_state.hpp"
#include "session/profile_session.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct HomePanelProps {
    session::ProfileSession session;
    // The present and the time zone (tests give a virtual clock).
    LocalClockSource clock = system_local_clock;

    bool operator==(const HomePanelProps&) const = default;
};

ui::Node HomePanel(const HomePanelProps& props);

}  // namespace zolm::features
