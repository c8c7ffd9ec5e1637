#include "features/common/secret_forms/tokens.hpp"

#include <algorithm>
#include <array>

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

// The characters of a token, by byte: every character of a text is looked up once.
constexpr auto kTokenChars = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("+/=_-.~"))
        table[static_cast<unsigned char>(c)] = true;
    for (std::size_t c = '0'; c <= '9'; ++c)
        table[c] = true;
    for (std::size_t c = 'A'; c <= 'Z'; ++c)
        table[c] = table[c - 'A' + 'a'] = true;
    return table;
}();

bool is_token_char(char c) {
    return kTokenChars[static_cast<unsigned char>(c)];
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

// Whether a version follows a part of digits at `at`: a small "v" and digits, as a plan's SKU
// writes it ("P2v3").
bool version_follows(std::string_view word, std::size_t at) {
    return at + 1 < word.size() && word[at] == 'v' && is_digit(word[at + 1]);
}

// Whether a word of letters and digits is built as a name is, part by part: a capitalised word
// with two small letters or more ("Orders", "Plan"), a run of capitals ("EUS", "V"), small letters
// at the word's start ("rg"), digits right after letters and before a capital, a version or the
// word's end ("EUS2", "WE1", "OrdersV2", "EastUS2LinuxDynamicPlan"), or a small "v" between digits
// ("P2v3": a plan's SKU). A random token's pieces mix their kinds at random: a digit first or
// before a small letter, a capital and one small letter ("8D", "Kb1mU", "CQaPQg").
bool is_built_as_name(std::string_view word) {
    return all_name_parts(word, [&](std::string_view part, std::size_t start) {
        const std::size_t end = start + part.size();
        if (is_digit(part[0])) {
            return start > 0 &&
                   (end == word.size() || is_upper(word[end]) || version_follows(word, end));
        }
        if (is_lower(part[0])) return start == 0 || (part == "v" && is_digit(word[start - 1]));
        return part.size() >= 3 || std::none_of(part.begin(), part.end(), is_lower);
    });
}

// How many parts of letters a word of letters and digits has, as a name's words are parted: its
// digits number or version a part ("EUS2", "OrdersV3", "Test01") and are none of their own.
std::size_t letter_part_count(std::string_view word) {
    std::size_t count = 0;
    all_name_parts(word, [&](std::string_view part, std::size_t) {
        count += is_letter(part[0]);
        return true;
    });
    return count;
}

bool is_vowel(char c) {
    return std::string_view("aeiouy").find(lower_char(c)) != std::string_view::npos;
}

// Whether a word of letters alone, capitals and small letters, reads as words run together, as a
// name in camel case does ("ApplicationInsightsConnection", "getElementsByTagName",
// "XMLHttpRequestEventTarget"): its parts are capitalised words of three letters or more (the
// first may be small letters), but for one at most (an abbreviation, "By"); two letters in three
// or more are small; a word of five letters or more has a vowel, and so do three small letters in
// ten or more. Random capitals and small letters read so about once in a thousand draws of 24,
// and far less often when longer.
bool reads_as_words(std::string_view word) {
    std::size_t other_parts = 0;
    bool voiced = true;  // every word of five letters or more has a vowel
    all_name_parts(word, [&](std::string_view part, std::size_t start) {
        const bool capitalised = part.size() >= 3 && (start == 0 || is_upper(part[0])) &&
                                 std::all_of(part.begin() + 1, part.end(), is_lower);
        other_parts += !capitalised;
        voiced &=
            !capitalised || part.size() < 5 || std::any_of(part.begin(), part.end(), is_vowel);
        return other_parts <= 1;
    });
    const auto small = static_cast<std::size_t>(std::count_if(word.begin(), word.end(), is_lower));
    const auto vowels = static_cast<std::size_t>(std::count_if(word.begin(), word.end(), is_vowel));
    return other_parts <= 1 && voiced && 3 * small >= 2 * word.size() && 10 * vowels >= 3 * small;
}

// The fewest characters of a random token that stands alone.
constexpr std::size_t kShortestToken = 20;

// Whether a word of letters, digits, "-" and "_" has the make of a token as a whole (see
// `is_token_word`).
bool has_token_make(std::string_view word) {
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
    const bool both_cases = word.size() >= kShortestToken && seen[1] && seen[2];
    if (both_cases && (digit ? 4 * changes >= word.size() : 2 * changes >= word.size()))
        return true;
    const bool alone = letters_and_digits == word.size();
    if (alone && digit) return word.size() >= kShortestKeyWord;
    // Random letters change case at about every other one; a word and a run of capitals do not
    // ("lowercaseidentifierKEY").
    return alone && both_cases && 4 * changes >= word.size() && !reads_as_words(word);
}

// Whether the text, of token characters only, is made of plain words (see `find_long_token`). A
// word with the make of a token, or that mixes capitals and digits, may be a name's all the same
// when it is built as one (`is_built_as_name`) and shorter than a key: the text is then plain words
// when its words other than hex digits have fewer than three parts of letters in ten letters and
// digits, as names have ("DefaultResourceGroup-EUS2", "SalesV3-OrderEventsTopic-NE2-Test01"),
// while a random token's pieces change from one part to the next about every other character.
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
        if (has_token_make(word) || mixes_capitals_and_digits(word)) {
            if (word.size() >= kShortestKeyWord || !is_built_as_name(word)) return false;
            name_made = true;
        }
        if (is_hex_word(word)) continue;
        parts += letter_part_count(word);
        characters += word.size();
    }
    return !name_made || 10 * parts < 3 * characters;
}

bool is_mixed_case_word(std::string_view piece) {
    return std::all_of(piece.begin(), piece.end(), is_letter_or_digit) &&
           std::any_of(piece.begin(), piece.end(), is_upper) &&
           std::any_of(piece.begin(), piece.end(), is_lower);
}

// Whether a piece of the word between "-" and "_" is a token of 20 characters or more: one with
// the make of a token that is not plain words, or, after a mark of two to four small letters at
// the word's start, as services mark the tokens they issue ("hf_", "xoxb-"), letters and digits
// with capitals and small letters, however they read ("xoxb-...-...-<24 random letters>").
bool has_token_piece(std::string_view word) {
    std::size_t start = 0;
    bool marked = false;  // the word starts with a token's mark
    for (std::size_t i = 0; i <= word.size(); ++i) {
        if (i < word.size() && word[i] != '-' && word[i] != '_') continue;
        const std::string_view piece = word.substr(start, i - start);
        start = i + 1;
        if (piece.data() == word.data()) {
            marked = i < word.size() && piece.size() >= 2 && piece.size() <= 4 &&
                     std::all_of(piece.begin(), piece.end(), is_lower);
            if (marked) continue;
        }
        if (piece.size() < kShortestToken) continue;
        if (marked && is_mixed_case_word(piece)) return true;
        if (has_token_make(piece) && !is_plain_words(piece)) return true;
    }
    return false;
}

bool is_word_char(char c) {
    return is_letter_or_digit(c) || c == '-' || c == '_';
}

// Whether a word of letters, digits, "-" and "_" in a run of token characters is a token of its
// own: one with a token piece (`has_token_piece`), or with the make of a token whole and not made
// of plain words ("8D_Y0_2haglB0JnkCQaPQg-lV6...").
bool is_token_of_its_own(std::string_view word) {
    if (word.size() < kShortestToken) return false;
    // A word of one piece is read whole by `has_token_piece`.
    const bool pieces = word.find_first_of("-_") != std::string_view::npos;
    return has_token_piece(word) || (pieces && has_token_make(word) && !is_plain_words(word));
}

// The end of the run of token characters that starts at `at`: a "=" parts two runs where another
// token character follows it ("ENDPOINT_REF=ghp_..."), and ends a run elsewhere, as a key's
// padding ("...2k=").
std::size_t token_run_end(std::string_view text, std::size_t at) {
    for (; at < text.size() && is_token_char(text[at]); ++at) {
        if (text[at] != '=') continue;
        const std::size_t after = run_end(text, at, [](char c) { return c == '='; });
        return after < text.size() && is_token_char(text[after]) ? at : after;
    }
    return at;
}

// Finds the tokens in a run of token characters that stands at `at`: where words of it between
// "/", ".", "~" and "+" are tokens of their own (`is_token_of_its_own`), each such word alone, as
// in a path or a sentence; but where the run holds a "+" or ends in "=", as base64 does, or has no
// such word, the run whole when it is a token (see `find_long_token`), unless it is the rest of
// an address after its "://", whose words alone are read.
void find_run_tokens(std::string_view run, std::size_t at, bool address, Spans& found) {
    Spans words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= run.size(); ++i) {
        if (i < run.size() && is_word_char(run[i])) continue;
        if (is_token_of_its_own(run.substr(start, i - start)))
            words.emplace_back(at + start, at + i);
        start = i + 1;
    }
    const bool base64 = run.find('+') != std::string_view::npos || run.ends_with('=');
    if (address || (!words.empty() && !base64)) {
        found.insert(found.end(), words.begin(), words.end());
        return;
    }
    const bool letter = std::any_of(run.begin(), run.end(), is_letter);
    const bool digit = std::any_of(run.begin(), run.end(), is_digit);
    if (run.size() >= kShortestKeyWord && letter && digit && !is_guid(run) && !is_plain_words(run))
        found.emplace_back(at, at + run.size());
    else
        found.insert(found.end(), words.begin(), words.end());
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
    return has_token_make(word) || has_token_piece(word);
}

void find_long_token(std::string_view text, Spans& found) {
    for (std::size_t at = 0; at < text.size();) {
        if (!is_token_char(text[at]) || text[at] == '=') {
            ++at;
            continue;
        }
        const std::size_t end = token_run_end(text, at);
        if (end - at >= kShortestToken) {
            const bool address = at > 0 && text[at - 1] == ':' && text.substr(at).starts_with("//");
            find_run_tokens(text.substr(at, end - at), at, address, found);
        }
        at = end;
    }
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
