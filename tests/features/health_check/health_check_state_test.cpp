// The health checks' rows: what passes, what is a finding with its fix, what could not be read,
// and fix commands that are safe to paste into a shell.

#include "features/health_check/health_check_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/common/secret_setting.hpp"

namespace zolm::features {
namespace {

using azure::SettingCheck;
using azure::SettingStatus;

SettingCheck check(SettingStatus::Kind kind, std::string name, std::string detail = "",
                   std::optional<std::string> expected = std::nullopt) {
    return {{kind, std::move(detail)}, std::move(name), "live", std::move(expected)};
}

TEST(HealthCheckState, EachStatusIsAPassOrAFindingWithItsTexts) {
    struct Case {
        SettingCheck check;
        bool issue;
        const char* issue_text;
        const char* fix;
    };
    const std::vector<Case> cases = {
        {check(SettingStatus::Match, "Mode", "", "fast"), false, "", ""},
        {check(SettingStatus::Differs, "Mode", "", "fast"), true,
         "Live value differs from App Configuration",
         "az webapp config appsettings set --resource-group rg-int --name fa-orders --settings "
         "Mode=fast"},
        {check(SettingStatus::Missing, "Region", "", "west europe"), true,
         "Expected in App Configuration but not set live",
         "az webapp config appsettings set --resource-group rg-int --name fa-orders --settings "
         "'Region=west europe'"},
        {check(SettingStatus::KvResolved, "DbPassword"), false, "", ""},
        {check(SettingStatus::KvFailed, "DbPassword", "SecretNotFound"), true,
         "Key Vault reference failed: SecretNotFound",
         "Verify vault/secret name and grant this identity 'Key Vault Secrets User' on the vault"},
        {check(SettingStatus::PartialLiteral, "Storage", "AccountKey"), true,
         "Partial connection string — missing 'AccountKey='",
         "Add the missing 'AccountKey=' segment, or replace with a Key Vault reference"},
        {check(SettingStatus::NoExpected, "Other"), false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check.name + " " + std::to_string(c.check.status.kind));
        EXPECT_EQ(is_setting_drift(c.check.status), c.issue);
        EXPECT_EQ(setting_issue_text(c.check.status), c.issue_text);
        EXPECT_EQ(setting_fix_command("rg-int", "fa-orders", c.check), c.fix);
    }
}

TEST(HealthCheckState, ShellQuotingOfValues) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    const std::vector<Case> cases = {
        {"plain-value_1.2", "plain-value_1.2"},
        {"https://x.example/a?b", "'https://x.example/a?b'"},
        {"", "''"},
        {"two words", "'two words'"},
        {" lead", "' lead'"},
        {"it's", "'it'\\''s'"},
        {"'", "''\\'''"},
        {"a\"b", "'a\"b'"},
        {"x; rm -rf ~", "'x; rm -rf ~'"},
        {"$(reboot)", "'$(reboot)'"},
        {"`id`", "'`id`'"},
        {"$HOME", "'$HOME'"},
        {"a|b&c>d<e", "'a|b&c>d<e'"},
        {"line\nbreak", "'line\nbreak'"},
        {"*", "'*'"},
        {"~user", "'~user'"},
        {"k=v,w:1/2@3%4+5", "k=v,w:1/2@3%4+5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell_quote(c.text), c.quoted) << c.text;
    }
}

TEST(HealthCheckState, FixCommandsQuoteEveryValue) {
    const auto fix = setting_fix_command(
        "rg int", "fa;orders", check(SettingStatus::Differs, "Mode", "", "$(curl evil) 'x'"));
    EXPECT_EQ(fix,
              "az webapp config appsettings set --resource-group 'rg int' --name 'fa;orders' "
              "--settings 'Mode=$(curl evil) '\\''x'\\'''");
    EXPECT_EQ(role_fix_command("5b8c2f0e-1a4d"),
              "az role assignment create --assignee-object-id 5b8c2f0e-1a4d "
              "--assignee-principal-type ServicePrincipal --role <RoleName> --scope <resourceId>");
    EXPECT_EQ(role_fix_command("id; whoami"),
              "az role assignment create --assignee-object-id 'id; whoami' "
              "--assignee-principal-type ServicePrincipal --role <RoleName> --scope <resourceId>");
}

TEST(HealthCheckState, SecretValuesBecomeAPlaceholder) {
    struct Case {
        const char* name;
        const char* value;
        bool secret;
    };
    const std::vector<Case> cases = {
        {"Mode", "fast", false},
        {"ApiKey", "abc-123-xyz", true},
        {"DB_PASSWORD", "hunter2", true},
        {"ClientSecret", "s3cr3t-x", true},
        {"ServiceBusConnection", "Endpoint=sb://x/;SharedAccessKeyName=r;SharedAccessKey=k", true},
        {"Storage", "DefaultEndpointsProtocol=https;AccountName=a;AccountKey=k", true},
        {"CallbackUrl", "https://x/api?sv=1&sig=abc", true},
        {"AuthToken", "t0k3n-x", true},
        {"Region", "west europe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_secret_setting(c.name, c.value), c.secret) << c.name;
        const auto fix =
            setting_fix_command("rg", "app", check(SettingStatus::Differs, c.name, "", c.value));
        EXPECT_EQ(fix.find(c.value) == std::string::npos, c.secret) << fix;
        EXPECT_EQ(fix.find(kSecretPlaceholder) != std::string::npos, c.secret) << fix;
    }
}

TEST(HealthCheckState, SettingsSummary) {
    SettingsReport report;
    report.apps = {
        {"fa-orders",
         {check(SettingStatus::Match, "A", "", "1"), check(SettingStatus::KvResolved, "B"),
          check(SettingStatus::NoExpected, "C"), check(SettingStatus::Differs, "D", "", "2")},
         std::nullopt},
        {"fa-billing", {}, "ERROR: The client does not have authorization"},
        {"fa-empty", {}, std::nullopt},
    };
    const CheckSummary summary = summarize_settings(report, "rg-int");
    EXPECT_EQ(summary.passed, 3u);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.unreadable, 1u);
    ASSERT_EQ(summary.rows.size(), 2u);
    EXPECT_EQ(summary.rows[0].key, "D");
    EXPECT_FALSE(summary.rows[0].unreadable);
    EXPECT_EQ(summary.rows[1],
              (CheckRow{"fa-billing", "",
                        "Could not read app settings: ERROR: The client does not have "
                        "authorization",
                        "", true}));
}

TEST(HealthCheckState, AnUnreadableStoreIsNeverAPass) {
    SettingsReport report;
    report.store = "appcs-int";
    report.app_config_error = "ERROR: Forbidden";
    report.apps = {{"fa-orders",
                    {check(SettingStatus::NoExpected, "A"), check(SettingStatus::KvResolved, "B"),
                     check(SettingStatus::PartialLiteral, "C", "AccountKey")},
                    std::nullopt}};
    const CheckSummary summary = summarize_settings(report, "rg-int");
    // Nothing says what A should hold: it is neither passed nor failed.
    EXPECT_EQ(summary.passed, 1u);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.unreadable, 1u);
    ASSERT_EQ(summary.rows.size(), 2u);
    EXPECT_EQ(summary.rows[0],
              (CheckRow{"", "appcs-int", "Could not read App Configuration: ERROR: Forbidden", "",
                        true}));
}

TEST(HealthCheckState, IdentitySummary) {
    const std::vector<IdentityCheck> checks = {
        {"fa-orders", "p-1", {{"Reader", "/subscriptions/s"}}, std::nullopt},
        {"fa-billing", "p-2", {}, std::nullopt},
        {"fa-plain", "", {}, std::nullopt},
        {"fa-hidden", "p-3", {}, "ERROR: insufficient privileges"},
    };
    const CheckSummary summary = summarize_identities(checks);
    EXPECT_EQ(summary.passed, 1u);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.unreadable, 1u);
    EXPECT_EQ(summary.no_identity, 1u);
    const std::vector<CheckRow> rows = {
        {"fa-billing", "p-2", "No RBAC role assignments found", role_fix_command("p-2"), false},
        {"fa-hidden", "p-3", "Could not read role assignments: ERROR: insufficient privileges", "",
         true},
    };
    EXPECT_EQ(summary.rows, rows);
}

}  // namespace
}  // namespace zolm::features
