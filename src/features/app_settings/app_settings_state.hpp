#pragma once
// The app settings panel's state as plain values: each app's comparison (or why its settings
// could not be read), the badge of a status, which rows may be reset, and which values look
// secret enough to be hidden until the user reveals them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/azure/app_settings.hpp"

namespace zolm::features {

// One Function App's settings against App Configuration. With `error` the live settings could not
// be read: the app has no rows at all (not one Missing row per expected key).
struct AppSettingChecks {
    std::string app;
    std::optional<std::string> error;
    std::vector<azure::SettingCheck> checks;

    bool operator==(const AppSettingChecks&) const = default;
};

struct SettingBadge {
    std::string cls;
    std::string mark;
    std::string tooltip;

    bool operator==(const SettingBadge&) const = default;
};

SettingBadge setting_badge(const azure::SettingStatus& status);

// Differs and Missing rows with an expected value, when the profile has a store.
bool can_reset_setting(const azure::SettingCheck& check, bool has_store);

// Connection strings holding a key or password, SAS signatures, bearer and other long tokens.
// Key Vault references and plain URLs are not secrets.
bool looks_secret(std::string_view value);

}  // namespace zolm::features
