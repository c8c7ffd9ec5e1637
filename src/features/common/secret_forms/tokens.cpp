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

// Where the credentials after a marker end: the end of the run of characters other than white
// space that starts at `at`.
std::size_t credentials_end(std::string_view text, std::size_t at) {
    return run_end(text, at, [](char c) { return !is_white_space(c); });
}

// The signature of a shared access signature's credentials ("sr=...&sig=...&se=..."): the value of
// its "sig" parameter, up to the next "&" or ";"; the credentials whole when they have none or an
// empty one.
Span signature(std::string_view lower, Span credentials) {
    const std::string_view text =
        lower.substr(credentials.first, credentials.second - credentials.first);
    for (auto sig = text.find("sig="); sig != std::string_view::npos;
         sig = text.find("sig=", sig + 1)) {
        if (sig > 0 && text[sig - 1] != '&' && text[sig - 1] != '?') continue;
        const std::size_t value = sig + 4;
        const std::size_t end = std::min(text.find_first_of("&;", value), text.size());
        if (end > value) return {credentials.first + value, credentials.first + end};
        break;
    }
    return credentials;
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

void find_announced_credentials(std::string_view lower, Spans& found) {
    constexpr std::string_view kSignature = "sharedaccesssignature";
    constexpr std::string_view kBearer = "bearer ";
    // Each marker's credentials are read once: a marker inside the credentials before it starts
    // none of its own.
    std::size_t read = 0;
    for (auto marker = lower.find(kSignature); marker != std::string_view::npos;
         marker = lower.find(kSignature, std::max(read, marker + kSignature.size()))) {
        const std::size_t from = past_blanks(lower, marker + kSignature.size());
        read = credentials_end(lower, from);
        found.push_back(read > from ? signature(lower, {from, read})
                                    : Span{marker, marker + kSignature.size()});
    }
    read = 0;
    for (auto marker = lower.find(kBearer); marker != std::string_view::npos;
         marker = lower.find(kBearer, std::max(read, marker + kBearer.size()))) {
        const std::size_t from = past_blanks(lower, marker + kBearer.size());
        read = credentials_end(lower, from);
        found.push_back(read > from ? Span{from, read} : Span{marker, marker + kBearer.size() - 1});
    }
    constexpr std::string_view kBasic = "basic ";
    if (!lower.starts_with(kBasic)) return;
    const std::string_view rest = trim(lower.substr(kBasic.size()));
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), is_token_char)) {
        const std::size_t from = static_cast<std::size_t>(rest.data() - lower.data());
        found.emplace_back(from, from + rest.size());
    }
}

}  // namespace zolm::features::secret_forms
