// What a setting's row shows: its badge per status, whether it may be reset, and whether its
// value is hidden as a secret.

#include "features/app_settings/app_settings_state.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zolm::features {
namespace {

using azure::SettingCheck;
using azure::SettingStatus;
using Kind = azure::SettingStatus::Kind;

TEST(AppSettingsRows, DriftStatuses) {
    const struct {
        SettingStatus status;
        SettingBadge badge;
        bool resettable;  // with an expected value and a store
    } cases[] = {
        {{Kind::Match, ""}, {"badge-active", "=", "Live value matches App Configuration"}, false},
        {{Kind::Differs, ""},
         {"count-errors has-errors", "≠", "Live value differs from App Configuration"},
         true},
        {{Kind::KvResolved, ""},
         {"badge-active", "KV✓", "Key Vault reference resolves successfully"},
         false},
        {{Kind::KvFailed, "secret resolved to an empty value"},
         {"count-errors has-errors", "KV✗",
          "Key Vault reference failed to resolve: secret resolved to an empty value"},
         false},
        {{Kind::PartialLiteral, "AccountKey"},
         {"badge-disabled", "LITERAL⚠",
          "Looks like a partial connection string — missing 'AccountKey='"},
         false},
        {{Kind::NoExpected, ""},
         {"no-data", "—", "No corresponding key in App Configuration"},
         false},
        {{Kind::Missing, ""},
         {"count-errors has-errors", "MISSING", "Expected in App Configuration but not set live"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badge.mark);
        EXPECT_EQ(setting_badge(c.status), c.badge);
        const SettingCheck with_expected{c.status, "K", "live", "expected"};
        EXPECT_EQ(can_reset_setting(with_expected, true), c.resettable);
        EXPECT_FALSE(can_reset_setting(with_expected, false));
        EXPECT_FALSE(can_reset_setting({c.status, "K", "live", std::nullopt}, true));
    }
}

TEST(AppSettingsRows, SecretLookingValues) {
    const struct {
        const char* value;
        bool secret;
    } cases[] = {
        {"DefaultEndpointsProtocol=https;AccountName=st;AccountKey=a2V5PQ==;", true},
        {"Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=Root;SharedAccessKey=k=",
         true},
        {"Server=tcp:db;Database=d;User ID=u;Password=p4ss;", true},
        {"Server=db;Uid=u;Pwd=p4ss", true},
        {"https://st.blob.core.windows.net/c?sv=2022-11-02&se=2026&sp=r&sig=AbC%2Bd", true},
        {"SharedAccessSignature sr=x&sig=y&se=1", true},
        {"Bearer eyJ0eXAi", true},
        {"eyJ0eXAiOiJKV1QiLCJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.sig", true},
        {"  0123456789abcdef0123456789abcdef  ", true},
        // Not secrets: references, addresses, ids, names, short words and connection strings
        // without a key.
        {"@Microsoft.KeyVault(VaultName=kv;SecretName=storage-key)", false},
        {"https://api.contoso.com/orders/v1/submit-with-a-long-path", false},
        {"00000000-0000-0000-0000-000000000002", false},
        {"orders-in", false},
        {"Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=Root", false},
        {"https://x/?design=1", false},
        {"", false},
        {"averyveryverylongwordwithoutanydigitsatallinit", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looks_secret(c.value), c.secret) << c.value;
}

}  // namespace
}  // namespace zolm::features
