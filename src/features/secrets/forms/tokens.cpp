#include "features/secrets/forms/tokens.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

// The kinds of letters and digits; a character of none of them is of kOther.
enum Kind : unsigned char { kOther, kCapital, kSmall, kDigit };

// What a character is to a token: its kind, whether it is a hex digit, and whether it is a token
// character (letters, digits and "+", "/", "=", "_", "-", ".", "~").
struct CharClass {
    Kind kind = kOther;
    bool hex_digit = false;
    bool token = false;
};

// Every character of a text is looked up once, by byte.
constexpr auto kCharClasses = [] {
    std::array<CharClass, 256> table{};
    for (const char c : std::string_view("+/=_-.~"))
        table[static_cast<unsigned char>(c)].token = true;
    for (std::size_t c = '0'; c <= '9'; ++c)
        table[c] = {kDigit, true, true};
    for (std::size_t c = 'A'; c <= 'Z'; ++c) {
        table[c] = {kCapital, c <= 'F', true};
        table[c - 'A' + 'a'] = {kSmall, c <= 'F', true};
    }
    return table;
}();

const CharClass& class_of(char c) {
    return kCharClasses[static_cast<unsigned char>(c)];
}

bool is_token_char(char c) {
    return class_of(c).token;
}

bool is_word_char(char c) {
    return class_of(c).kind != kOther || c == '-' || c == '_';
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

// The fewest characters of a random token that stands alone.
constexpr std::size_t kShortestToken = 20;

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

// What a piece of a word (letters and digits between "-" and "_") or a word of such pieces is made
// of, each character read once.
struct Make {
    std::size_t size = 0;
    std::size_t changes = 0;  // neighbours of different kinds, none across a "-" or "_"
    bool seen[4] = {};        // the kinds it holds, kOther for a character but those, "-" and "_"
    bool parted = false;      // "-" or "_" parts it
    // Of a piece alone: whether it is hex digits only, and how many parts of letters it has as a
    // name's words are parted (its digits number or version a part, "EUS2", "OrdersV3", "Test01",
    // and are none of their own).
    bool hex = true;
    std::size_t letter_parts = 0;
};

// Reads the piece of a word that starts at `from`, up to the next "-" or "_" or the word's end.
Make read_piece(std::string_view word, std::size_t from) {
    Make make;
    Kind before = kOther;
    std::size_t at = from;
    for (; at < word.size() && word[at] != '-' && word[at] != '_'; ++at) {
        const CharClass& c = class_of(word[at]);
        make.seen[c.kind] = true;
        make.hex &= c.hex_digit;
        make.changes += c.kind != kOther && before != kOther && c.kind != before;
        // A part of letters starts at a small letter first or after a digit, and at a capital but
        // inside a run of capitals, where only the last before a small letter starts one
        // (`starts_name_part`).
        if (c.kind == kCapital) {
            const bool small_next = at + 1 < word.size() && class_of(word[at + 1]).kind == kSmall;
            make.letter_parts += before != kCapital || small_next;
        } else if (c.kind == kSmall) {
            make.letter_parts += before == kOther || before == kDigit;
        }
        before = c.kind;
    }
    make.size = at - from;
    return make;
}

// Whether a word of letters, digits, "-" and "_" has the make of a token as a whole (see
// `is_token_word`).
bool has_token_make(std::string_view word, const Make& make) {
    if (make.seen[kOther]) return false;
    const bool digit = make.seen[kDigit];
    const bool both_cases =
        word.size() >= kShortestToken && make.seen[kCapital] && make.seen[kSmall];
    if (both_cases && (digit ? 4 * make.changes >= word.size() : 2 * make.changes >= word.size()))
        return true;
    if (make.parted) return false;
    if (digit) return word.size() >= kShortestKeyWord;
    // Random letters change case at about every other one; a word and a run of capitals do not
    // ("lowercaseidentifierKEY").
    return both_cases && 4 * make.changes >= word.size() && !reads_as_words(word);
}

// What tells whether pieces of a text are plain words (see `find_long_token`), added up piece by
// piece. A piece with the make of a token, or that mixes capitals and digits other than as hex
// digits (names write digits beside small letters or on their own, "prod-01", "sb01", "3F2B8C1E"
// in a GUID, or at the end of a capitalised word or of capitals, "OrdersV2", "EUS2", while a random
// token cut into short pieces mixes them in nearly every piece, "8D_Y0_2hag..."), may be a name's
// all the same when it is built as one (`is_built_as_name`) and shorter than a key: the pieces are
// then plain words when those other than hex digits have fewer than three parts of letters in ten
// characters, as names have ("DefaultResourceGroup-EUS2", "SalesV3-OrderEventsTopic-NE2-Test01"),
// while a random token's pieces change from one part to the next about every other character.
struct PlainWords {
    bool unnamed = false;        // a piece with the make of a token is not built as a name
    bool name_made = false;      // a piece with the make of a token is built as a name
    std::size_t parts = 0;       // of the pieces other than hex digits
    std::size_t characters = 0;  // of the same pieces

    // A piece of letters and digits, whose make and whether it has the make of a token are read.
    PlainWords(std::string_view piece, const Make& make, bool token_make) {
        const bool mixes = make.seen[kCapital] && make.seen[kDigit] && !make.hex;
        if (token_make || mixes) {
            unnamed = piece.size() >= kShortestKeyWord || !is_built_as_name(piece);
            name_made = true;
        }
        if (make.hex) return;
        parts = make.letter_parts;
        characters = piece.size();
    }
    PlainWords() = default;

    void add(const PlainWords& other) {
        unnamed |= other.unnamed;
        name_made |= other.name_made;
        parts += other.parts;
        characters += other.characters;
    }
    bool hold() const { return !unnamed && (!name_made || 10 * parts < 3 * characters); }
};

// What a word of letters, digits, "-" and "_" is, each of its pieces between "-" and "_" read and
// judged once.
struct WordMake {
    bool token_make = false;   // the make of a token as a whole (`has_token_make`)
    bool token_piece = false;  // a piece that is a token of 20 characters or more (see below)
    bool parted = false;       // "-" or "_" parts it
    PlainWords plain;          // its pieces, where it holds letters, digits, "-" and "_" only
};

// Reads a word piece by piece. A piece is a token when it has the make of a token and is not plain
// words, or, after a mark of two to four small letters at the word's start, as services mark the
// tokens they issue ("hf_", "xoxb-"), when it is letters and digits with capitals and small
// letters, however they read ("xoxb-...-...-<24 random letters>").
WordMake read_word(std::string_view word) {
    WordMake made;
    Make whole;
    bool marked = false;  // the word starts with a token's mark
    for (std::size_t from = 0;; from += 1) {
        const Make make = read_piece(word, from);
        const std::string_view piece = word.substr(from, make.size);
        from += make.size;
        const bool last = from == word.size();
        whole.changes += make.changes;
        for (std::size_t kind = 0; kind < 4; ++kind)
            whole.seen[kind] |= make.seen[kind];
        const bool letters_and_digits = !make.seen[kOther];
        const bool token_make = has_token_make(piece, make);
        if (letters_and_digits) {
            const PlainWords share(piece, make, token_make);
            made.plain.add(share);
            const bool small_only = !make.seen[kCapital] && !make.seen[kDigit];
            if (piece.data() == word.data() && !last && piece.size() >= 2 && piece.size() <= 4 &&
                small_only) {
                marked = true;
            } else if (piece.size() >= kShortestToken) {
                const bool mixed_case = make.seen[kCapital] && make.seen[kSmall];
                made.token_piece |= (marked && mixed_case) || (token_make && !share.hold());
            }
        }
        if (last) {
            made.token_make = whole.parted ? has_token_make(word, whole) : token_make;
            made.parted = whole.parted;
            return made;
        }
        whole.parted = true;
    }
}

// Whether a word of letters, digits, "-" and "_" in a run of token characters is a token of its
// own: one with a token piece, or with the make of a token whole and not made of plain words
// ("8D_Y0_2haglB0JnkCQaPQg-lV6...").
bool is_token_of_its_own(std::string_view word, const WordMake& made) {
    return word.size() >= kShortestToken &&
           (made.token_piece || (made.parted && made.token_make && !made.plain.hold()));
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
// "/", ".", "~" and "+" are tokens of their own (`is_token_of_its_own`), each such word
// alone, as in a path or a sentence; but where the run holds a "+" or ends in "=", as base64 does,
// or has no such word, the run whole when it is a token (see `find_long_token`), unless it is the
// rest of an address after its "://", whose words alone are read. Each word is read once: the
// shorter ones only while the run may be a token whole for want of a token word.
void find_run_tokens(std::string_view run, std::size_t at, bool address, Spans& found) {
    const bool base64 = run.find('+') != std::string_view::npos || run.ends_with('=');
    const bool may_be_whole = !address && run.size() >= kShortestKeyWord && !is_guid(run);
    Spans words;
    PlainWords plain;  // of the run's words read while it may be a token whole
    std::size_t start = 0;
    for (std::size_t i = 0; i <= run.size(); ++i) {
        if (i < run.size() && is_word_char(run[i])) continue;
        const std::string_view word = run.substr(start, i - start);
        const bool counted = may_be_whole && !base64 && words.empty();
        if (word.size() >= kShortestToken || (counted && !word.empty())) {
            const WordMake made = read_word(word);
            if (counted) plain.add(made.plain);
            if (is_token_of_its_own(word, made)) words.emplace_back(at + start, at + i);
        }
        start = i + 1;
    }
    if (address || (!words.empty() && !base64)) {
        found.insert(found.end(), words.begin(), words.end());
        return;
    }
    // Text with a "+" or "=" is no plain words; without, every word of the run was counted.
    if (may_be_whole && (base64 || !plain.hold()) &&
        std::any_of(run.begin(), run.end(), is_letter) &&
        std::any_of(run.begin(), run.end(), is_digit)) {
        found.emplace_back(at, at + run.size());
    } else {
        found.insert(found.end(), words.begin(), words.end());
    }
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
    // Neither the make of a token nor a token piece is shorter.
    if (word.size() < kShortestToken) return false;
    const WordMake made = read_word(word);
    return made.token_make || made.token_piece;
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
