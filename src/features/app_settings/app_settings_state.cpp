#include "features/app_settings/app_settings_state.hpp"

#include <array>

#include "base/text.hpp"

namespace zolm::features {

namespace {

bool is_token_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=' || c == '_' || c == '-' || c == '.' || c == '~';
}

bool is_guid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

// A run of 32 or more token characters with letters and digits, such as a key or a signed token.
bool is_long_token(std::string_view text) {
    if (text.size() < 32 || is_guid(text)) return false;
    bool letter = false;
    bool digit = false;
    for (const char c : text) {
        if (!is_token_char(c)) return false;
        letter |= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        digit |= c >= '0' && c <= '9';
    }
    return letter && digit;
}

}  // namespace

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

bool looks_secret(std::string_view value) {
    const std::string_view trimmed = trim(value);
    if (trimmed.empty() || azure::parse_key_vault_reference(trimmed)) return false;
    const std::string lower = ascii_lower(trimmed);
    static constexpr std::array<std::string_view, 9> kSecretParts = {
        "accountkey=",           "sharedaccesskey=", "password=",      "pwd=",    "accesskey=",
        "sharedaccesssignature", "clientsecret=",    "client_secret=", "bearer ",
    };
    for (const auto part : kSecretParts)
        if (lower.find(part) != std::string::npos) return true;
    // A SAS signature: "sig=" as a query parameter (or the value's start).
    for (std::size_t at = lower.find("sig="); at != std::string::npos;
         at = lower.find("sig=", at + 1)) {
        if (at == 0 || lower[at - 1] == '?' || lower[at - 1] == '&' || lower[at - 1] == ';')
            return true;
    }
    return is_long_token(trimmed);
}

}  // namespace zolm::features
