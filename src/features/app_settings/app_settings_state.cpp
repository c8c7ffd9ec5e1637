#include "features/app_settings/app_settings_state.hpp"

namespace zolm::features {

SettingBadge setting_badge(const azure::SettingStatus& status) {
    using Kind = azure::SettingStatus::Kind;
    switch (status.kind) {
        case Kind::Match:
            return {"badge-active", "=", "Live value matches App Configuration"};
        case Kind::Differs:
            return {"count-errors has-errors", "≠", "Live value differs from App Configuration"};
        case Kind::KvResolved:
            return {"badge-active", "KV✓", "Key Vault reference resolves successfully"};
        case Kind::KvFailed:
            return {"count-errors has-errors", "KV✗",
                    "Key Vault reference failed to resolve: " + status.detail};
        case Kind::PartialLiteral:
            return {"badge-disabled", "LITERAL⚠",
                    "Looks like a partial connection string — missing '" + status.detail + "='"};
        case Kind::Missing:
            return {"count-errors has-errors", "MISSING",
                    "Expected in App Configuration but not set live"};
        case Kind::NoExpected:
            break;
    }
    return {"no-data", "—", "No corresponding key in App Configuration"};
}

bool can_reset_setting(const azure::SettingCheck& check, bool has_store) {
    using Kind = azure::SettingStatus::Kind;
    return has_store && check.expected.has_value() &&
           (check.status.kind == Kind::Differs || check.status.kind == Kind::Missing);
}

}  // namespace zolm::features
