#pragma once
// One Function App's live settings checked against App Configuration (and the Key Vault secrets
// they reference), as both the app settings view and the health checks read them: an app whose
// settings could not be read has its error and no rows, never one Missing row per expected key.
// Which values hold a secret is worked out with the checks, off the UI thread: a render only reads
// it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/azure/app_settings.hpp"
#include "ui/task.hpp"

namespace zolm::features {

// A setting's check, and whether its live and its expected value hold a secret
// (`is_secret_setting`).
struct CheckedSetting {
    azure::SettingCheck check;
    bool live_secret = false;
    bool expected_secret = false;

    bool operator==(const CheckedSetting&) const = default;
};

CheckedSetting checked_setting(azure::SettingCheck check);

struct AppSettingChecks {
    std::string app;
    std::vector<CheckedSetting> checks;
    std::optional<std::string> read_error;  // the live settings could not be read

    bool operator==(const AppSettingChecks&) const = default;
};

// Whether a setting has drifted from what App Configuration expects (a differing, missing or
// partial value, or a Key Vault reference that failed), as every view counts drift.
bool is_setting_drift(const azure::SettingStatus& status);

// Blocking: reads the app's live settings and compares each with `expected` (none: nothing is
// expected), with one Key Vault read per reference.
AppSettingChecks check_app_settings(std::string_view subscription, std::string_view resource_group,
                                    std::string app,
                                    const std::optional<azure::SettingMap>& expected);

// The check of one app as a blocking job for a task to await.
inline auto app_setting_checks_job(std::string subscription, std::string resource_group,
                                   std::string app, std::optional<azure::SettingMap> expected) {
    return ui::blocking([subscription = std::move(subscription),
                         resource_group = std::move(resource_group), app = std::move(app),
                         expected = std::move(expected)] {
        return check_app_settings(subscription, resource_group, app, expected);
    });
}

// The job's checks, or the app unread with the job's own failure.
AppSettingChecks app_setting_checks_outcome(std::string app, ui::JobResult<AppSettingChecks>&& job);

}  // namespace zolm::features
