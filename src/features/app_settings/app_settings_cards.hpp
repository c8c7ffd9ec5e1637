#pragma once
// The app settings view's cards: one per Function App, its settings in a table with their live
// and expected values, status badges and reset buttons. A value the load found to hold a secret is
// masked until the user shows it; a render never judges a value itself.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "features/app_settings/app_settings_tasks.hpp"
#include "features/common/app_setting_checks.hpp"
#include "records/az_config.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

// The values the user chose to see: app, setting and column, joined by new lines.
using RevealedValues = std::set<std::string>;

struct AppSettingsCardContext {
    const AppSettingsSignals& s;
    ui::Signal<std::optional<SettingKey>> resetting;
    ui::Signal<RevealedValues> revealed;
    const records::AzConfig& config;
    bool has_store;
    std::function<void()> reload;
};

// The card of one app; `result` is none before its settings are read.
ui::Node app_settings_card(const AppSettingsCardContext& c, const std::string& app,
                           const AppSettingChecks* result);

}  // namespace zolm::features
