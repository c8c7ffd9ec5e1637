/*
 * Condenses the raw results of the health checks into counts and table rows, and writes the text
 * and the suggested fix for each finding. The two summarize functions walk the apps in order and
 * sort each outcome into passed, failed, unreadable or, for identities, without identity. Failed
 * and unreadable outcomes add a row, while passes are just counted. Values placed in a suggested
 * command go through shell_quote first.
 */
#include "features/health_check/health_check_state.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.hpp"

namespace zolm::features {

using azure::SettingStatus;

namespace {

// Plain ASCII ranges instead of isalnum, whose answer depends on the locale and which must not be
// given a negative char. Bytes of non-ASCII text match nothing here, so such text ends up quoted.
bool plain_shell_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-.,:/@%+=").find(c) != std::string_view::npos;
}

}  // namespace

std::string setting_issue_text(const SettingStatus& status) {
    switch (status.kind) {
        case SettingStatus::Differs:
            return "Live value differs from App Configuration";
        case SettingStatus::KvFailed:
            return "Key Vault reference failed: " + status.detail;
        case SettingStatus::PartialLiteral:
            return fmt::format("Partial connection string — missing '{}='", status.detail);
        case SettingStatus::Missing:
            return "Expected in App Configuration but not set live";
        // Not findings: they leave the switch and give an empty text. The switch has no default,
        // so a compiler that checks for it can point out a new kind that is not handled.
        case SettingStatus::Match:
        case SettingStatus::KvResolved:
        case SettingStatus::NoExpected:
            break;
    }
    return {};
}

std::string shell_quote(std::string_view text) {
    // Empty text is excluded because all_of is true for an empty range; returned bare, it would
    // vanish from the command line and shift the arguments after it. It comes out as two single
    // quotes instead.
    if (!text.empty() && std::all_of(text.begin(), text.end(), plain_shell_char)) {
        return std::string(text);
    }
    std::string quoted = "'";
    for (const char c : text) {
        // Nothing can be escaped inside single quotes, so the quoted part is closed, an escaped
        // quote added and a new part opened: it's becomes 'it'\''s'.
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string setting_fix_command(std::string_view resource_group, std::string_view app,
                                const CheckedSetting& row) {
    const azure::SettingCheck& check = row.check;
    switch (check.status.kind) {
        case SettingStatus::Differs:
        case SettingStatus::Missing: {
            // A secret's value is replaced before the command is built, so it does not reach the
            // table's text. A setting without an expected value gives an empty one.
            const std::string shown =
                row.expected_secret ? std::string(kSecretPlaceholder) : check.expected.value_or("");
            // Name and value are joined before quoting so that the shell sees one word: name Mode
            // with value "a b" gives 'Mode=a b'. The placeholder holds angle brackets, so it gets
            // quoted too and is not read as a redirection.
            return fmt::format(
                "az webapp config appsettings set --resource-group {} --name {} "
                "--settings {}",
                shell_quote(resource_group), shell_quote(app),
                shell_quote(check.name + "=" + shown));
        }
        case SettingStatus::KvFailed:
            return "Verify vault/secret name and grant this identity 'Key Vault Secrets User' on "
                   "the vault";
        case SettingStatus::PartialLiteral:
            return fmt::format(
                "Add the missing '{}=' segment, or replace with a Key Vault reference",
                check.status.detail);
        case SettingStatus::Match:
        case SettingStatus::KvResolved:
        case SettingStatus::NoExpected:
            break;
    }
    return {};
}

std::string role_fix_command(std::string_view principal_id) {
    return fmt::format(
        "az role assignment create --assignee-object-id {} --assignee-principal-type "
        "ServicePrincipal --role <RoleName> --scope <resourceId>",
        shell_quote(principal_id));
}

CheckSummary summarize_settings(const SettingsReport& report, std::string_view resource_group) {
    CheckSummary summary;
    // An unreadable store adds one row without an app name, ahead of the app rows, and does not
    // end the summary: the checks that need no expected value still count.
    if (report.app_config_error) {
        ++summary.unreadable;
        summary.rows.push_back(
            {"", report.store,
             "Could not read App Configuration: " + std::string(trim(*report.app_config_error)), "",
             true});
    }
    // Without the App Configuration values nothing says what a setting should hold: a setting
    // without an expected value is then neither a pass nor a finding.
    const bool expectations_known = !report.app_config_error;
    for (const auto& app : report.apps) {
        if (app.read_error) {
            ++summary.unreadable;
            summary.rows.push_back(
                {app.app, "", "Could not read app settings: " + std::string(trim(*app.read_error)),
                 "", true});
            // The app's checks are left out of the counts, as its settings were not read.
            continue;
        }
        for (const auto& row : app.checks) {
            const auto& check = row.check;
            // Drift is tested first, so the rule about unknown expectations touches just the
            // remaining checks. Take an app with two checks that are no drift, one KvResolved and
            // one NoExpected: with the store readable both pass, while with the store unreadable
            // one passes and the other is not counted.
            if (is_setting_drift(check.status)) {
                ++summary.failed;
                summary.rows.push_back({app.app, check.name, setting_issue_text(check.status),
                                        setting_fix_command(resource_group, app.app, row)});
            } else if (expectations_known || check.status.kind != SettingStatus::NoExpected) {
                ++summary.passed;
            }
        }
    }
    return summary;
}

CheckSummary summarize_identities(const std::vector<IdentityCheck>& checks) {
    CheckSummary summary;
    for (const auto& check : checks) {
        // The order of these tests matters. An app without an identity has no roles to look up, so
        // it is counted first and gets no row. The read error comes before the test for empty
        // roles, since a list that could not be read may be empty too and would otherwise be
        // reported as missing roles.
        if (check.principal_id.empty()) {
            ++summary.no_identity;
        } else if (check.read_error) {
            ++summary.unreadable;
            summary.rows.push_back(
                {check.app, check.principal_id,
                 "Could not read role assignments: " + std::string(trim(*check.read_error)), "",
                 true});
        } else if (check.roles.empty()) {
            ++summary.failed;
            summary.rows.push_back({check.app, check.principal_id, "No RBAC role assignments found",
                                    role_fix_command(check.principal_id)});
        } else {
            ++summary.passed;
        }
    }
    return summary;
}

}  // namespace zolm::features
