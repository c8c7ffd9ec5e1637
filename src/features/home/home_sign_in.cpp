#include "features/home/home_sign_in.hpp"

#include <string>

#include "base/text.hpp"
#include "features/common/az_login_job.hpp"

namespace zolm::features {

void sign_in_again(const session::ProfileSession& session, const HomePollSignals& poll,
                   const HomeOverviewSignals& overview, LocalClockSource clock) {
    // Returns once the sign-in runs; a failure to start shows at the next sweep.
    start_az_login_job(std::string(trim(session.config.tenant)));
    poll.poll_failure.set(std::nullopt);
    poll.poll_errors.set({});
    start_overview_load(session.config, overview);
    start_home_sweep(session, poll, clock);
}

}  // namespace zolm::features
