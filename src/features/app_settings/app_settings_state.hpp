#pragma once
// The app settings panel's state as plain values: the badge of a status and which rows may be
// reset.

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

}  // namespace zolm::features
