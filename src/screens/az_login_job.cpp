/*
 * Starts the Azure sign-in task for a tenant without awaiting it.
 */
#include "screens/az_login_job.hpp"

namespace zolm::screens {

void start_az_login_job(std::string tenant) {
    ui::spawn([tenant = std::move(tenant)]() -> ui::Task { co_await az_login_job(tenant); });
}

}  // namespace zolm::screens
