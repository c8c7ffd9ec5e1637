// What a setting's row shows: its badge per status and whether it may be reset.

#include "features/app_settings/app_settings_state.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zolm::features {
namespace {

using azure::SettingCheck;
using azure::SettingStatus;
using Kind = azure::SettingStatus::Kind;

// Each status is tried with a store and an expected value, then with either one taken away. Only
// Differs and Missing may be reset, and only when both are there. The status's second field ends
// up in the tooltip: after the colon for KvFailed, quoted with "=" added for PartialLiteral.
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
        // Names the failing case by its mark, since all cases fail on the same lines.
        SCOPED_TRACE(c.badge.mark);
        EXPECT_EQ(setting_badge(c.status), c.badge);
        // The same two values go with every status, even Match and Missing, so the answer has to
        // come from the status and not from comparing the values.
        const SettingCheck with_expected{c.status, "K", "live", "expected"};
        EXPECT_EQ(can_reset_setting(with_expected, true), c.resettable);
        EXPECT_FALSE(can_reset_setting(with_expected, false));
        EXPECT_FALSE(can_reset_setting({c.status, "K", "live", std::nullopt}, true));
    }
}

}  // namespace
}  // namespace zolm::features
