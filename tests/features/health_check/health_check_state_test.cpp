// The health checks' rows: what passes, what is a finding with its fix, what could not be read,
// and fix commands that are safe to paste into a shell.

#include "features/health_check/health_check_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolm::features {
namespace {

using azure::SettingCheck;
using azure::SettingStatus;

// A row as the checks hand it over, with its secrets worked out.
CheckedSetting row(SettingStatus::Kind kind, std::string name, std::string detail = "",
                   std::optional<std::string> expected = std::nullopt) {
    // The status is given, not worked out from the values: the live value is the same fixed text
    // in every row, so a Match row passes although its expected value is another.
    return checked_setting(
        {{kind, std::move(detail)}, std::move(name), "live", std::move(expected)});
}

TEST(HealthCheckState, EachStatusIsAPassOrAFindingWithItsTexts) {
    struct Case {
        CheckedSetting row;
        bool issue;
        const char* issue_text;
        const char* fix;
    };
    // Three kinds are no finding: Match, KvResolved and NoExpected. Differs and Missing get a
    // command that sets the expected value, while KvFailed and PartialLiteral get advice in words,
    // since no expected value could repair them. The detail is the failure's reason for the one
    // and the missing segment's name for the other.
    const std::vector<Case> cases = {
        {row(SettingStatus::Match, "Mode", "", "fast"), false, "", ""},
        {row(SettingStatus::Differs, "Mode", "", "fast"), true,
         "Live value differs from App Configuration",
         "az webapp config appsettings set --resource-group rg-int --name fa-orders --settings "
         "Mode=fast"},
        {row(SettingStatus::Missing, "Region", "", "west europe"), true,
         "Expected in App Configuration but not set live",
         "az webapp config appsettings set --resource-group rg-int --name fa-orders --settings "
         "'Region=west europe'"},
        {row(SettingStatus::KvResolved, "DbPassword"), false, "", ""},
        {row(SettingStatus::KvFailed, "DbPassword", "SecretNotFound"), true,
         "Key Vault reference failed: SecretNotFound",
         "Verify vault/secret name and grant this identity 'Key Vault Secrets User' on the vault"},
        {row(SettingStatus::PartialLiteral, "Storage", "AccountKey"), true,
         "Partial connection string — missing 'AccountKey='",
         "Add the missing 'AccountKey=' segment, or replace with a Key Vault reference"},
        {row(SettingStatus::NoExpected, "Other"), false, "", ""},
    };
    for (const auto& c : cases) {
        const SettingCheck& check = c.row.check;
        // "Mode" and "DbPassword" each stand in two rows, so the trace adds the kind to tell them
        // apart.
        SCOPED_TRACE(check.name + " " + std::to_string(check.status.kind));
        EXPECT_EQ(is_setting_drift(check.status), c.issue);
        // Rows that are no finding give empty texts here and for the fix, so a caller can ask
        // without checking the kind first.
        EXPECT_EQ(setting_issue_text(check.status), c.issue_text);
        EXPECT_EQ(setting_fix_command("rg-int", "fa-orders", c.row), c.fix);
    }
}

TEST(HealthCheckState, ShellQuotingOfValues) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    // Single quotes keep everything literal except a single quote, which has to close the string,
    // be written as \' and open it again: it's becomes 'it'\''s'. Empty text becomes '' because a
    // bare nothing would drop the argument. The last row lists punctuation that may stay bare; the
    // URL is quoted only for its question mark, which a shell may expand as a file pattern.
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
    // Group, app and setting are each quoted on their own. In the setting, name and value form one
    // argument, and the quotes round x are each closed, escaped and reopened, which gives the run
    // of quotes at the end. Inside single quotes the $( ) is plain text and runs nothing.
    const auto fix = setting_fix_command(
        "rg int", "fa;orders", row(SettingStatus::Differs, "Mode", "", "$(curl evil) 'x'"));
    EXPECT_EQ(fix,
              "az webapp config appsettings set --resource-group 'rg int' --name 'fa;orders' "
              "--settings 'Mode=$(curl evil) '\\''x'\\'''");
    // A plain id needs no quotes. Role and scope stay as marks to fill in, because the function is
    // given nothing but the principal.
    EXPECT_EQ(role_fix_command("5b8c2f0e-1a4d"),
              "az role assignment create --assignee-object-id 5b8c2f0e-1a4d "
              "--assignee-principal-type ServicePrincipal --role <RoleName> --scope <resourceId>");
    EXPECT_EQ(role_fix_command("id; whoami"),
              "az role assignment create --assignee-object-id 'id; whoami' "
              "--assignee-principal-type ServicePrincipal --role <RoleName> --scope <resourceId>");
}

// The placeholder stands where the checks found a secret; the fix command does not judge the
// value again.
TEST(HealthCheckState, SecretValuesBecomeAPlaceholder) {
    struct Case {
        const char* name;
        const char* value;
        bool secret;
    };
    // Either the name or the value can give a secret away. "hunter2" is hidden because of
    // DB_PASSWORD, while Storage, CallbackUrl and OrdersDb have harmless names but values with an
    // account key, a signature or a password. OAUTH_ENABLED guards against the reverse mistake:
    // "auth" in a name alone does not make "true" a secret.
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
        {"OrdersDb", "Server=db;User Id=sa;Password=#Pa55word;", true},
        {"OAUTH_ENABLED", "true", false},
    };
    for (const auto& c : cases) {
        // Differs is used because its fix command carries the expected value; a passing row has no
        // command to look into.
        const CheckedSetting differs = row(SettingStatus::Differs, c.name, "", c.value);
        EXPECT_EQ(differs.expected_secret, c.secret) << c.name;
        const auto fix = setting_fix_command("rg", "app", differs);
        // The two checks go together: for a secret the value must be gone and the placeholder
        // there, and for any other setting it is the other way round. The first alone would also
        // pass if the command simply lost its value.
        EXPECT_EQ(fix.find(c.value) == std::string::npos, c.secret) << fix;
        EXPECT_EQ(fix.find(kSecretPlaceholder) != std::string::npos, c.secret) << fix;
    }
    // "Mode" with "fast" is no secret by itself, as the table above shows. With the flag set by
    // hand the command still hides the value, so the flag alone decides.
    CheckedSetting marked = row(SettingStatus::Missing, "Mode", "", "fast");
    marked.expected_secret = true;
    EXPECT_EQ(setting_fix_command("rg", "app", marked),
              "az webapp config appsettings set --resource-group rg --name app --settings "
              "'Mode=<secret-value>'");
}

TEST(HealthCheckState, SettingsSummary) {
    SettingsReport report;
    // The three apps cover a mixed result, a failed read and an app without settings. The last
    // adds to no count and gets no row.
    report.apps = {
        {"fa-orders",
         {row(SettingStatus::Match, "A", "", "1"), row(SettingStatus::KvResolved, "B"),
          row(SettingStatus::NoExpected, "C"), row(SettingStatus::Differs, "D", "", "2")},
         std::nullopt},
        {"fa-billing", {}, "ERROR: The client does not have authorization"},
        {"fa-empty", {}, std::nullopt},
    };
    const CheckSummary summary = summarize_settings(report, "rg-int");
    // Match, KvResolved and NoExpected make the three. The store was readable here, so a setting
    // it does not mention counts as fine.
    EXPECT_EQ(summary.passed, 3u);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.unreadable, 1u);
    // Passed settings leave no row. What remains follows the order of the apps: the finding on
    // "fa-orders", then the failed read of "fa-billing".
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
    // This error is what changes the meaning of NoExpected: without the store, a missing expected
    // value only says that nothing could be compared.
    report.app_config_error = "ERROR: Forbidden";
    report.apps = {{"fa-orders",
                    {row(SettingStatus::NoExpected, "A"), row(SettingStatus::KvResolved, "B"),
                     row(SettingStatus::PartialLiteral, "C", "AccountKey")},
                    std::nullopt}};
    const CheckSummary summary = summarize_settings(report, "rg-int");
    // Nothing says what A should hold: it is neither passed nor failed.
    EXPECT_EQ(summary.passed, 1u);
    // The partial literal stays a failure, because it shows in the live value alone. Of the three
    // settings, one passes, one fails and one is counted nowhere; the unreadable one is the store
    // itself.
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(summary.unreadable, 1u);
    ASSERT_EQ(summary.rows.size(), 2u);
    // The store's row comes before those of the apps, with an empty app name.
    EXPECT_EQ(summary.rows[0],
              (CheckRow{"", "appcs-int", "Could not read App Configuration: ERROR: Forbidden", "",
                        true}));
}

TEST(HealthCheckState, IdentitySummary) {
    // One identity for each outcome. "fa-hidden" has an empty role list just like "fa-billing",
    // but also an error, so the error has to be looked at first or a refused read would be
    // reported as missing roles.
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
    // An app without a principal id is only counted: it gets no row, since there is no identity to
    // give a role to.
    EXPECT_EQ(summary.no_identity, 1u);
    const std::vector<CheckRow> rows = {
        {"fa-billing", "p-2", "No RBAC role assignments found", role_fix_command("p-2"), false},
        {"fa-hidden", "p-3", "Could not read role assignments: ERROR: insufficient privileges", "",
         true},
    };
    // Comparing the whole lists also fixes the order of the rows and shows that "fa-orders" and
    // "fa-plain" have none.
    EXPECT_EQ(summary.rows, rows);
}

}  // namespace
}  // namespace zolm::features
