#pragma once
// The app settings panel's reads and its one write: every Function App's live settings compared
// with App Configuration, and a reset of one setting to its expected value.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/common/app_setting_checks.hpp"
#include "records/function_app.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

struct AppSettingsSignals {
    ui::Signal<std::vector<records::FunctionApp>> apps;
    ui::Signal<std::vector<AppSettingChecks>> checks;
    ui::Signal<bool> loading;
    ui::Signal<std::optional<std::string>> error;
};

struct SettingKey {
    std::string app;
    std::string name;

    bool operator==(const SettingKey&) const = default;
};

// `store` is the profile's App Configuration store (blank: nothing is expected).
void start_settings_load(const AppSettingsSignals& s, std::string subscription,
                         std::string resource_group, std::string store);

// Writes the expected value (through a private file, never the command line). A failure, the
// job's own included, is shown in place of the list; a success calls `reload`.
void start_setting_reset(const AppSettingsSignals& s,
                         const ui::Signal<std::optional<SettingKey>>& resetting,
                         std::string subscription, std::string resource_group, SettingKey key,
                         std::string value, std::function<void()> reload);

}  // namespace zolm::features
