#pragma once
// The health checks' results as plain values, and the rows the view shows: findings with a fix
// that is safe to paste into a POSIX shell, and what could not be read (never a pass, never a
// finding).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/common/app_setting_checks.hpp"
#include "services/azure/app_settings.hpp"
#include "services/azure/role_assignments.hpp"

namespace zolm::features {

struct SettingsReport {
    std::vector<AppSettingChecks> apps;
    std::string store;                            // the App Configuration store, trimmed
    std::optional<std::string> app_config_error;  // its values could not be read

    bool operator==(const SettingsReport&) const = default;
};

// One app's managed identity and its role assignments, or why they could not be read.
struct IdentityCheck {
    std::string app;
    std::string principal_id;  // empty: the app has no managed identity
    std::vector<azure::RoleAssignment> roles;
    std::optional<std::string> read_error;

    bool operator==(const IdentityCheck&) const = default;
};

// A row of a check's table.
struct CheckRow {
    std::string app;
    std::string key;  // the setting, the store or the principal id
    std::string issue;
    std::string fix;
    bool unreadable = false;

    bool operator==(const CheckRow&) const = default;
};

struct CheckSummary {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t unreadable = 0;
    std::size_t no_identity = 0;  // the identity check only
    std::vector<CheckRow> rows;   // findings and unreadable reads, in list order

    bool operator==(const CheckSummary&) const = default;
};

std::string setting_issue_text(const azure::SettingStatus& status);

// The text as one word of a POSIX shell: as it is when it holds only characters no shell treats
// specially, else in single quotes (a quote inside written as '\'').
std::string shell_quote(std::string_view text);

// The placeholder shown in place of a secret value (`CheckedSetting::expected_secret`).
inline constexpr std::string_view kSecretPlaceholder = "<secret-value>";

std::string setting_fix_command(std::string_view resource_group, std::string_view app,
                                const CheckedSetting& row);
std::string role_fix_command(std::string_view principal_id);

CheckSummary summarize_settings(const SettingsReport& report, std::string_view resource_group);
CheckSummary summarize_identities(const std::vector<IdentityCheck>& checks);

}  // namespace zolm::features
