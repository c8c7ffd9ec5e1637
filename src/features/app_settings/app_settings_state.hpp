#pragma once
// The app settings panel's state as plain values: the badge of a status, which rows may be reset,
// and which values look secret enough to be hidden until the user reveals them.

#include <string>
#include <string_view>

#include "services/azure/app_settings.hpp"

namespace zolm::features {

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
