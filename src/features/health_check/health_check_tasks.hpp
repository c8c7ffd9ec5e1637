/*
 * Declares the two check coroutines and the bundle of signals through which they hand results back
 * to the page.
 */
#pragma once
// The two health checks, each reading everything from Azure again on every run.

#include <optional>
#include <string>
#include <vector>

#include "features/health_check/health_check_state.hpp"
#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::features {

// A run ends by setting either results or error, then clearing running. A failed run leaves the
// earlier results as they were, and a good one leaves error alone.
template <class Results>
struct CheckSignals {
    ui::Signal<bool> running;
    ui::Signal<std::optional<Results>> results;
    ui::Signal<std::optional<std::string>> error;
};

ui::Task app_settings_check_task(std::string subscription, std::string resource_group,
                                 std::string app_config_store,
                                 CheckSignals<SettingsReport> signals);

ui::Task identity_auth_check_task(std::string subscription, std::string resource_group,
                                  CheckSignals<std::vector<IdentityCheck>> signals);

}  // namespace zolm::features
