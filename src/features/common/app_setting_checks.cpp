#include "features/common/app_setting_checks.hpp"

#include "base/text.hpp"

namespace zolm::features {

bool is_setting_drift(const azure::SettingStatus& status) {
    using azure::SettingStatus;
    switch (status.kind) {
        case SettingStatus::Differs:
        case SettingStatus::KvFailed:
        case SettingStatus::PartialLiteral:
        case SettingStatus::Missing:
            return true;
        case SettingStatus::Match:
        case SettingStatus::KvResolved:
        case SettingStatus::NoExpected:
            break;
    }
    return false;
}

AppSettingChecks check_app_settings(std::string_view subscription, std::string_view resource_group,
                                    std::string app,
                                    const std::optional<azure::SettingMap>& expected) {
    const auto live = azure::list_app_settings(subscription, resource_group, app);
    if (!live) return {std::move(app), {}, std::string(trim(live.error()))};
    return {std::move(app), azure::compare_app_settings(live.value(), expected), std::nullopt};
}

AppSettingChecks app_setting_checks_outcome(std::string app,
                                            ui::JobResult<AppSettingChecks>&& job) {
    if (job.ok()) return std::move(job).value();
    return {std::move(app), {}, "The job stopped unexpectedly: " + job.failure()};
}

}  // namespace zolm::features
