#include "features/common/secret_forms/tokens.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "features/common/secret_forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

bool is_token_char(char c) {
    return is_letter_or_digit(c) || c == '+' || c == '/' || c == '=' || c == '_' || c == '-' ||
           c == '.' || c == '~';
}

bool is_guid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : hex_digit_value(c) < 0) return false;
    }
    return true;
}

constexpr std::string_view kSecretMarkers[] = {"sharedaccesssignature", "bearer ",
                                               "private key-----"};

}  // namespace

bool is_long_token(std::string_view text) {
    if (text.size() < 32 || is_guid(text)) return false;
    bool letter = false;
    bool digit = false;
    for (const char c : text) {
        if (!is_token_char(c)) return false;
        letter |= is_letter(c);
        digit |= is_digit(c);
    }
    return letter && digit;
}

bool has_announced_credential(std::string_view lower) {
    if (std::any_of(std::begin(kSecretMarkers), std::end(kSecretMarkers),
                    [&](std::string_view m) { return lower.find(m) != std::string_view::npos; })) {
        return true;
    }
    if (!lower.starts_with("basic ")) return false;
    const std::string_view rest = trim(lower.substr(6));
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), is_token_char);
}

}  // namespace zolm::features::secret_forms
