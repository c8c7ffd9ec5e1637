/*
 * Starts the sign-in job in a spawned task and drops its outcome.
 */
#include "features/common/az_login_job.hpp"

namespace zolm::features {

void start_az_login_job(std::string tenant) {
    ui::spawn([tenant = std::move(tenant)]() -> ui::Task { co_await az_login_job(tenant); });
}

}  // namespace zolm::features
