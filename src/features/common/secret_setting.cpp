#include "features/common/secret_setting.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "base/text.hpp"
#include "services/azure/app_settings.hpp"

namespace zolm::features {

namespace {

bool contains_any(std::string_view lower, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return lower.find(w) != std::string_view::npos; });
}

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

// A SAS signature: "sig=" as a query parameter or a connection-string part (or the value's start).
bool has_signature(std::string_view lower) {
    for (auto at = lower.find("sig="); at != std::string_view::npos;
         at = lower.find("sig=", at + 1)) {
        if (at == 0 || lower[at - 1] == '?' || lower[at - 1] == '&' || lower[at - 1] == ';') {
            return true;
        }
    }
    return false;
}

}  // namespace

bool is_secret_setting(std::string_view name, std::string_view value) {
    const std::string_view trimmed = trim(value);
    if (trimmed.empty() || azure::parse_key_vault_reference(trimmed)) return false;
    if (contains_any(ascii_lower(name),
                     {"key", "secret", "password", "pwd", "token", "connectionstring",
                      "connection_string", "sas", "credential"})) {
        return true;
    }
    const std::string lower = ascii_lower(trimmed);
    return contains_any(lower, {"accountkey=", "sharedaccesskey=", "accesskey=", "password=",
                                "pwd=", "secret=", "token=", "sharedaccesssignature", "bearer "}) ||
           has_signature(lower) || is_long_token(trimmed);
}

}  // namespace zolm::features
