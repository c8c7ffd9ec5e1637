#pragma once
// The Home tab's "Sign in again", offered when a sweep ended on an expired session.

#include "features/home/home_overview_load.hpp"
#include "features/home/home_poll.hpp"
#include "features/home/home_state.hpp"
#include "session/profile_session.hpp"

namespace zolm::features {

// "Sign in again": starts the sign-in, clears the sweep's errors, then loads and sweeps again.
void sign_in_again(const session::ProfileSession& session, const HomePollSignals& poll,
                   const HomeOverviewSignals& overview, LocalClockSource clock);

}  // namespace zolm::features
