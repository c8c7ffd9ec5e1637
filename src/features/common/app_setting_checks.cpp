/*
 * Reads one app's live settings, compares them with the expected map and flags the values that
 * hold secrets. A failed read and a stopped job both become a result with the app's name, no rows
 * and an error text, so callers handle one shape.
 */
#include "features/common/app_setting_checks.hpp"

#include "base/text.hpp"
#include "features/secrets/secret_setting.hpp"

namespace zolm::features {

bool is_setting_drift(const azure::SettingStatus& status) {
    using azure::SettingStatus;
    switch (status.kind) {
        case SettingStatus::Differs:
        case SettingStatus::KvFailed:
        case SettingStatus::PartialLiteral:
        case SettingStatus::Missing:
            return true;
        // A setting with nothing expected of it is not drift, just like a match.
        case SettingStatus::Match:
        case SettingStatus::KvResolved:
        case SettingStatus::NoExpected:
            break;
    }
    return false;
}

CheckedSetting checked_setting(azure::SettingCheck check) {
    // Both flags are worked out before the check is moved into the result, as they read its name
    // and values.
    const bool live_secret = is_secret_setting(check.name, check.live_value);
    const bool expected_secret = check.expected && is_secret_setting(check.name, *check.expected);
    return {std::move(check), live_secret, expected_secret};
}

AppSettingChecks check_app_settings(std::string_view subscription, std::string_view resource_group,
                                    std::string app,
                                    const std::optional<azure::SettingMap>& expected) {
    // The name is still needed for this call, so it is moved only in the returns.
    const auto live = azure::list_app_settings(subscription, resource_group, app);
    if (!live) return {std::move(app), {}, std::string(trim(live.error()))};
    std::vector<CheckedSetting> checks;
    for (auto& check : azure::compare_app_settings(live.value(), expected))
        checks.push_back(checked_setting(std::move(check)));
    return {std::move(app), std::move(checks), std::nullopt};
}

AppSettingChecks app_setting_checks_outcome(std::string app,
                                            ui::JobResult<AppSettingChecks>&& job) {
    // A finished job carries its own app name; the parameter serves only the failure result.
    if (job.ok()) return std::move(job).value();
    return {std::move(app), {}, "The job stopped unexpectedly: " + job.failure()};
}

}  // namespace zolm::features
