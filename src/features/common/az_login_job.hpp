#pragma once
// `az login` from a blocking job: the UI thread never waits on the spawn, and the sign-in goes on
// in its own window.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/azure/signin.hpp"
#include "ui/task.hpp"

namespace zolm::features {

// Starts the sign-in for `tenant` (the tool's default tenant when empty); awaited in a task, it
// gives whether the sign-in started or why not (a refused tenant, no tool, a failed spawn).
inline auto az_login_job(std::string tenant) {
    return ui::blocking([tenant = std::move(tenant)] {
        return azure::az_login(tenant.empty() ? std::nullopt
                                              : std::optional<std::string_view>(tenant));
    });
}

// The same, for a caller that learns the outcome some other way (a wait for the session).
void start_az_login_job(std::string tenant);

}  // namespace zolm::features
