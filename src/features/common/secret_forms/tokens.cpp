#include "features/common/secret_forms/tokens.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "features/common/secret_forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

// Which kind of letter or digit a character is: a capital, a small letter, a digit, or none.
int kind_of(char c) {
    if (is_upper(c)) return 1;
    if (is_lower(c)) return 2;
    return is_digit(c) ? 3 : 0;
}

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

// Whether a word holds capitals and digits, other than as hex digits: names write digits beside
// small letters or on their own ("prod-01", "sb01", "3F2B8C1E" in a GUID), while a random token
// cut into short words by "/", "-" or "_" mixes them in nearly every word ("8D_Y0_2hag...").
bool mixes_capitals_and_digits(std::string_view word) {
    const bool capital = std::any_of(word.begin(), word.end(), is_upper);
    const bool digit = std::any_of(word.begin(), word.end(), is_digit);
    const bool hex =
        std::all_of(word.begin(), word.end(), [](char c) { return hex_digit_value(c) >= 0; });
    return capital && digit && !hex;
}

// Whether the text, of token characters only, is made of plain words (see `is_long_token`).
bool is_plain_words(std::string_view text) {
    std::size_t word_start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '/';
        if (c == '+' || c == '=') return false;
        if (is_letter_or_digit(c)) continue;
        const auto word = text.substr(word_start, i - word_start);
        if (is_token_word(word) || mixes_capitals_and_digits(word)) return false;
        word_start = i + 1;
    }
    return true;
}

// Whether "bearer" and a blank stand in the lower-cased text: "Bearer " credentials follow.
bool has_bearer(std::string_view lower) {
    constexpr std::string_view kBearer = "bearer";
    for (auto at = lower.find(kBearer); at != std::string_view::npos;
         at = lower.find(kBearer, at + kBearer.size())) {
        if (blank_size(lower, at + kBearer.size()) > 0) return true;
    }
    return false;
}

}  // namespace

bool is_token_word(std::string_view word) {
    std::size_t letters_and_digits = 0;
    std::size_t changes = 0;
    bool seen[4] = {};
    int before = 0;
    for (const char c : word) {
        const int kind = kind_of(c);
        if (kind == 0 && c != '-' && c != '_') return false;
        seen[kind] = true;
        letters_and_digits += kind != 0;
        changes += kind != 0 && before != 0 && kind != before;
        before = kind;
    }
    const bool digit = seen[3];
    if (word.size() >= 20 && seen[1] && seen[2] &&
        (digit ? 4 * changes >= word.size() : 2 * changes >= word.size())) {
        return true;
    }
    return letters_and_digits == word.size() && word.size() >= 32 && digit;
}

bool is_long_token(std::string_view text) {
    if (text.size() < 32 || is_guid(text)) return false;
    bool letter = false;
    bool digit = false;
    for (const char c : text) {
        if (!is_token_char(c)) return false;
        letter |= is_letter(c);
        digit |= is_digit(c);
    }
    return letter && digit && !is_plain_words(text);
}

bool has_announced_credential(std::string_view lower) {
    if (lower.find("sharedaccesssignature") != std::string_view::npos || has_bearer(lower))
        return true;
    if (!lower.starts_with("basic") || blank_size(lower, 5) == 0) return false;
    const std::string_view rest = trim(lower.substr(5));
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), is_token_char);
}

}  // namespace zolm::features::secret_forms
