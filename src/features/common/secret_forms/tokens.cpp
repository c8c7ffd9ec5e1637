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
        if (dash ? c != '-' : !is_hex_digit(c)) return false;
    }
    return true;
}

// The fewest letters and digits of a key in hex digits or of an access token in small letters and
// digits: a word as long, with a digit, is a key whatever it is built of.
constexpr std::size_t kShortestKeyWord = 32;

bool is_hex_word(std::string_view word) {
    return std::all_of(word.begin(), word.end(), is_hex_digit);
}

// Whether a word holds capitals and digits, other than as hex digits: names write digits beside
// small letters or on their own ("prod-01", "sb01", "3F2B8C1E" in a GUID), or at the end of a
// capitalised word or of capitals ("OrdersV2", "EUS2"), while a random token cut into short words
// by "/", "-" or "_" mixes them in nearly every word ("8D_Y0_2hag...").
bool mixes_capitals_and_digits(std::string_view word) {
    const bool capital = std::any_of(word.begin(), word.end(), is_upper);
    const bool digit = std::any_of(word.begin(), word.end(), is_digit);
    return capital && digit && !is_hex_word(word);
}

// Calls `part` with each part of a word of letters and digits, as a name's words are parted
// (`starts_name_part`), and where it starts; stops at the first part for which it returns false.
template <typename Part>
bool all_name_parts(std::string_view word, Part part) {
    std::size_t start = 0;
    for (std::size_t i = 1; i <= word.size(); ++i) {
        if (i < word.size() && !starts_name_part(word, i)) continue;
        if (!part(word.substr(start, i - start), start)) return false;
        start = i;
    }
    return true;
}

// Whether a word of letters and digits is built as a name is, part by part: a capitalised word
// with two small letters or more ("Orders", "Plan"), a run of capitals ("EUS", "V"), small letters
// at the word's start ("rg"), or digits right after letters and before a capital or the word's end
// ("EUS2", "WE1", "OrdersV2", "EastUS2LinuxDynamicPlan"). A random token's pieces mix their kinds
// at random: a digit first or before a small letter, a capital and one small letter ("8D",
// "Kb1mU", "CQaPQg").
bool is_built_as_name(std::string_view word) {
    return all_name_parts(word, [&](std::string_view part, std::size_t start) {
        const std::size_t end = start + part.size();
        if (is_digit(part[0])) return start > 0 && (end == word.size() || is_upper(word[end]));
        if (is_lower(part[0])) return start == 0;
        return part.size() >= 3 || std::none_of(part.begin(), part.end(), is_lower);
    });
}

// How many parts a word of letters and digits has, as a name's words are parted.
std::size_t name_part_count(std::string_view word) {
    std::size_t count = 0;
    all_name_parts(word, [&](std::string_view, std::size_t) { return ++count > 0; });
    return count;
}

// Whether the text, of token characters only, is made of plain words (see `find_long_token`). A
// word with the make of a token, or that mixes capitals and digits, may be a name's all the same
// when it is built as one (`is_built_as_name`) and shorter than a key: the text is then plain words
// when its words other than hex digits have fewer than three parts in ten letters and digits, as
// names have ("DefaultResourceGroup-EUS2", "OrdersV2-IntegrationEvents-WE1-Prod"), while a random
// token's pieces change from one part to the next about every other character.
bool is_plain_words(std::string_view text) {
    std::size_t word_start = 0;
    bool name_made = false;      // a word with the make of a token is built as a name
    std::size_t parts = 0;       // of the words other than hex digits
    std::size_t characters = 0;  // of the same words
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '/';
        if (c == '+' || c == '=') return false;
        if (is_letter_or_digit(c)) continue;
        const auto word = text.substr(word_start, i - word_start);
        word_start = i + 1;
        if (word.empty()) continue;
        if (is_token_word(word) || mixes_capitals_and_digits(word)) {
            if (word.size() >= kShortestKeyWord || !is_built_as_name(word)) return false;
            name_made = true;
        }
        if (is_hex_word(word)) continue;
        parts += name_part_count(word);
        characters += word.size();
    }
    return !name_made || 10 * parts < 3 * characters;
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
    return letters_and_digits == word.size() && word.size() >= kShortestKeyWord && digit;
}

void find_long_token(std::string_view text, Spans& found) {
    const std::string_view token = without_quotes(text);
    const auto quote = static_cast<std::size_t>(token.data() - text.data());
    if (token.size() < 32 || is_guid(token)) return;
    bool letter = false;
    bool digit = false;
    for (const char c : token) {
        if (!is_token_char(c)) return;
        letter |= is_letter(c);
        digit |= is_digit(c);
    }
    if (letter && digit && !is_plain_words(token)) found.emplace_back(quote, quote + token.size());
}

void find_announced_credentials(std::string_view lower, Spans& found) {
    constexpr std::string_view kSignature = "sharedaccesssignature";
    constexpr std::string_view kBearer = "bearer";
    // Each marker's credentials are read once: a marker inside the credentials before it starts
    // none of its own.
    std::size_t read = 0;
    for (auto marker = lower.find(kSignature); marker != std::string_view::npos;
         marker = lower.find(kSignature, std::max(read, marker + kSignature.size()))) {
        const std::size_t from = past_blanks(lower, marker + kSignature.size());
        read = word_end(lower, from);
        found.push_back(read > from ? signature(lower, {from, read})
                                    : Span{marker, marker + kSignature.size()});
    }
    read = 0;
    for (auto marker = lower.find(kBearer); marker != std::string_view::npos;
         marker = lower.find(kBearer, std::max(read, marker + kBearer.size()))) {
        const std::size_t marker_end = marker + kBearer.size();
        if (blank_size(lower, marker_end) == 0) continue;
        const std::size_t from = past_blanks(lower, marker_end);
        read = word_end(lower, from);
        found.push_back(read > from ? Span{from, read} : Span{marker, marker_end});
    }
    constexpr std::string_view kBasic = "basic";
    if (!lower.starts_with(kBasic) || blank_size(lower, kBasic.size()) == 0) return;
    const std::string_view rest = trim(lower.substr(kBasic.size()));
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), is_token_char)) {
        const std::size_t from = static_cast<std::size_t>(rest.data() - lower.data());
        found.emplace_back(from, from + rest.size());
    }
}

}  // namespace zolm::features::secret_forms
