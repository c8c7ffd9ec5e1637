#pragma once
// The characters the secret rule's readers tell apart (`secret_setting`), in ASCII: a setting's
// value is read byte by byte, and a byte past ASCII is none of these; but white space is the
// program's own (`white_space_size`), Unicode's too, which takes more than one byte, and a name
// cut out of a text holds letters past ASCII (`name_run_end`).

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/replace_spans.hpp"
#include "base/text.hpp"

namespace zolm::features::secret_forms {

// A test of a byte as a table by byte, for a pass that reads every byte of a stretch: one look-up
// a byte, where the test would be a few comparisons.
template <typename Test>
constexpr std::array<bool, 256> byte_table(Test test) {
    std::array<bool, 256> bytes{};
    for (std::size_t byte = 0; byte < bytes.size(); ++byte)
        bytes[byte] = test(static_cast<unsigned char>(byte));
    return bytes;
}

constexpr bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_letter(char c) {
    return is_upper(c) || is_lower(c);
}
constexpr bool is_letter_or_digit(char c) {
    return is_letter(c) || is_digit(c);
}
inline char lower_char(char c) {
    return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
inline bool is_at_sign(char c) {
    return c == '@';
}
// A carriage return ends a line as a line feed does, alone or before one.
inline bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}
// The size of the blank that starts at `at`: white space that ends no line ("\t", a no-break
// space); 0 where none does.
inline std::size_t blank_size(std::string_view text, std::size_t at) {
    return at < text.size() && !is_line_end(text[at]) ? white_space_size(text, at) : 0;
}
// The size of the blank that ends right before `end`; 0 where none does.
inline std::size_t blank_size_before(std::string_view text, std::size_t end) {
    return end > 0 && !is_line_end(text[end - 1]) ? white_space_size_before(text, end) : 0;
}
inline bool is_white_space_at(std::string_view text, std::size_t at) {
    return white_space_size(text, at) > 0;
}
// Whether a word starts at `at`: at the text's start or after white space.
inline bool starts_word(std::string_view text, std::size_t at) {
    return at == 0 || white_space_size_before(text, at) > 0;
}
inline bool is_quote(char c) {
    return c == '"' || c == '\'';
}
// What parts the pairs of a connection string, a list or a query: ";", ",", "&".
inline bool is_pair_separator(char c) {
    return c == ';' || c == ',' || c == '&';
}

// What a name is made of: a pair's, a YAML key's, an XML tag's or attribute's, a command line's
// flag's: letters, digits, "_", "-" and ".". A reader that takes more adds them ("%" of a percent
// escape in a pair's name, ":" before an XML namespace's prefix); where a name is cut out, letters
// past ASCII are read with them (`name_run_end`). User names, hosts and tokens stay in ASCII.
constexpr bool is_name_char(char c) {
    return is_letter_or_digit(c) || c == '_' || c == '-' || c == '.';
}

// Whether the two bytes `lead` and `next` are, in UTF-8, a letter a name may hold past ASCII: a
// letter of the Latin alphabets from U+00C0 to U+024F ("ł", "ş", "ß"; not "×" or "÷"), or a
// combining mark from U+0300 to U+036F, as "ş" may be written "s" and a cedilla. Every other
// character past ASCII parts names: a typographic quote, a Unicode space, punctuation.
inline bool is_name_letter(unsigned char lead, unsigned char next) {
    if ((next & 0xC0) != 0x80) return false;
    if (lead == 0xC3) return next != 0x97 && next != 0xB7;
    return (lead >= 0xC4 && lead <= 0xC9) || lead == 0xCC || (lead == 0xCD && next <= 0xAF);
}

// Whether a letter past ASCII that a name may hold (`is_name_letter`) starts at `at`.
inline bool starts_name_letter(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && is_name_letter(static_cast<unsigned char>(text[at]),
                                                  static_cast<unsigned char>(text[at + 1]));
}

// Where the name that starts at `at` ends: past its characters, those `is_part` takes (a name's
// by default, `is_name_char`) and letters past ASCII (`is_name_letter`, of two bytes each); `at`
// where none stands there ("hasło" of "hasło=...").
template <typename Part>
std::size_t name_run_end(std::string_view text, std::size_t at, Part is_part) {
    while (at < text.size()) {
        if (is_part(text[at]))
            ++at;
        else if (starts_name_letter(text, at))
            at += 2;
        else
            break;
    }
    return at;
}
inline std::size_t name_run_end(std::string_view text, std::size_t at) {
    static constexpr auto kNameChars =
        byte_table([](unsigned char c) { return is_name_char(static_cast<char>(c)); });
    return name_run_end(text, at, [](char c) { return kNameChars[static_cast<unsigned char>(c)]; });
}

// Where the name that ends right before `end` starts, none before `from`, its characters read as
// `name_run_end` reads them; `end` where none ends there ("ŞİFRE" of "x ŞİFRE=...").
template <typename Part>
std::size_t name_run_start(std::string_view text, std::size_t end, std::size_t from, Part is_part) {
    while (end > from) {
        if (is_part(text[end - 1]))
            --end;
        else if (end - from >= 2 && starts_name_letter(text, end - 2))
            end -= 2;
        else
            break;
    }
    return end;
}
inline std::size_t name_run_start(std::string_view text, std::size_t end, std::size_t from = 0) {
    return name_run_start(text, end, from, [](char c) { return is_name_char(c); });
}

// What a user name before a password is made of, in a connect string, a data source name or a
// proxy's address: a name's characters and "$", "%", "\" and "#" ("app$orders", "CONTOSO\svc",
// Oracle's common users "c##admin").
inline bool is_user_char(char c) {
    return is_name_char(c) || c == '$' || c == '%' || c == '\\' || c == '#';
}

// What a host name is made of: letters, digits, "-" and ".".
inline bool is_host_char(char c) {
    return is_letter_or_digit(c) || c == '-' || c == '.';
}

// Whether a user's information may start at `at`, as texts write one: at the text's start, after
// white space, a list's ";" or ",", an element's ">" or a "(", and after a quote or "`" that opens
// a value (at the text's start, after white space or one of "=:([{,;>`": "conn: 'hr/...'",
// value="...", {"dsn":"..."}), not one inside a word (scott/"p/w"@...). After "=" it starts too,
// where a name stands at one of these places before it (`pair_value_start`).
inline bool may_start_user(std::string_view text, std::size_t at) {
    if (at == 0 || white_space_size_before(text, at) > 0) return true;
    const char c = text[at - 1];
    if (is_quote(c) || c == '`')
        return at == 1 || white_space_size_before(text, at - 1) > 0 ||
               std::string_view("=:([{,;>`").find(text[at - 2]) != std::string_view::npos;
    return c == ';' || c == ',' || c == '>' || c == '(';
}

// Where the value of a pair whose name stands at `at` starts ("DSN=...", "--connect=...",
// "ORACLE_CONN=\"...\""): past the "=" and an opening quote; npos where no name and "=" stand there.
inline std::size_t pair_value_start(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_name_char(text[end]))
        ++end;
    if (end == at || end == text.size() || text[end] != '=') return std::string_view::npos;
    return end + 1 < text.size() && is_quote(text[end + 1]) ? end + 2 : end + 1;
}

// What the words of a token are made of: letters, digits, "-" and "_" ("xoxb-...", a bot's token,
// "8D_Y0_2hag...").
inline bool is_token_word_char(char c) {
    return is_letter_or_digit(c) || c == '-' || c == '_';
}

// A character of base64 as PEM writes it: letters, digits, "+", "/" and the "=" of its padding.
inline bool is_base64_char(char c) {
    static constexpr auto kBase64 = byte_table([](unsigned char byte) {
        const auto c = static_cast<char>(byte);
        return is_letter_or_digit(c) || c == '+' || c == '/' || c == '=';
    });
    return kBase64[static_cast<unsigned char>(c)];
}

// A hexadecimal digit, in either case.
inline bool is_hex_digit(char c) {
    return hex_digit_value(c) >= 0;
}

// A GUID (a UUID): hex digits in groups of 8, 4, 4, 4 and 12, parted by "-".
inline bool is_guid(std::string_view text) {
    constexpr std::string_view kGroups = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    return text.size() == kGroups.size() &&
           std::equal(text.begin(), text.end(), kGroups.begin(),
                      [](char c, char group) { return group == '-' ? c == '-' : is_hex_digit(c); });
}

// The text without one pair of matching quotes around it ("'p ss'" gives "p ss"); as it is where
// it has none.
inline std::string_view without_quotes(std::string_view text) {
    if (text.size() >= 2 && is_quote(text.front()) && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// Where a comment starts in the stretch of a line from `at` to `end`, as YAML, INI and environment
// files write one: a "#" at `at` or right after a blank; `end` where none does. A "#" inside a
// word is the word's own ("pass#word").
inline std::size_t comment_start(std::string_view text, std::size_t at, std::size_t end) {
    for (std::size_t i = at; i < end; ++i) {
        if (text[i] == '#' && (i == at || blank_size_before(text, i) > 0)) return i;
    }
    return end;
}

// Whether a word of a name starts at `at`, inside a run of letters and digits: between a letter
// and a digit ("Password2"), before a capital that follows a small letter ("dbPassword"), and before
// the last capital of a run of capitals that a small letter follows ("JWTSigning" is "JWT" and
// "Signing").
inline bool starts_name_part(std::string_view text, std::size_t at) {
    const char before = text[at - 1];
    const char c = text[at];
    const bool next_lower = at + 1 < text.size() && is_lower(text[at + 1]);
    return is_digit(before) != is_digit(c) || (is_lower(before) && is_upper(c)) ||
           (is_upper(before) && is_upper(c) && next_lower);
}

// The bytes of the 8 at `at` that are `c`, each as its high bit (in the order of the text, the
// first lowest).
inline std::uint64_t bytes_equal_to(std::string_view text, std::size_t at, char c) {
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7F;
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & kLows) + kLows) | x | kLows);
}

// How many bytes past a place `find_char` looks at before it searches.
constexpr std::size_t kNearBytes = 32;

// Where the first `c` at or after `from` stands; npos where none does. The bytes near `from` are
// looked at first, eight at once, since a search costs more than a near byte does.
inline std::size_t find_char(std::string_view text, char c, std::size_t from) {
    for (const std::size_t near_end = from + kNearBytes; from < near_end && from + 8 <= text.size();
         from += 8) {
        if (const std::uint64_t places = bytes_equal_to(text, from, c))
            return from + static_cast<std::size_t>(std::countr_zero(places)) / 8;
    }
    return text.find(c, from);
}

// Where `needle`, of two bytes or more, stands at or after `from`; npos where it does not. Its
// first byte is searched for, and where the needle does not stand right there, eight places are
// tried at once by its first, second and last bytes: a text where its first byte stands often
// ("--a -b" for "- -", ":::" for "://") costs no search and no stop at each; where eight places
// hold no first byte, the next one is searched for.
inline std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from) {
    const std::size_t last = needle.size() - 1;
    for (std::size_t at = text.find(needle[0], from); at != std::string_view::npos;
         at = text.find(needle[0], at + 8)) {
        if (at + last < text.size() && text[at + last] == needle[last] &&
            text.substr(at).starts_with(needle))
            return at;
        for (++at; at + last + 8 <= text.size(); at += 8) {
            const std::uint64_t firsts = bytes_equal_to(text, at, needle[0]);
            for (std::uint64_t places = firsts & bytes_equal_to(text, at + 1, needle[1]) &
                                        bytes_equal_to(text, at + last, needle[last]);
                 places != 0; places &= places - 1) {
                const std::size_t place =
                    at + static_cast<std::size_t>(std::countr_zero(places)) / 8;
                if (text.substr(place).starts_with(needle)) return place;
            }
            if (firsts == 0) break;
        }
        if (at + last + 8 > text.size()) return text.find(needle, at);
    }
    return std::string_view::npos;
}

// Where the first of `chars` (two or a few) at or after `from` stands; the text's size where none
// does. Eight places are read at once.
template <typename... Chars>
std::size_t find_first_of(std::string_view text, std::size_t from, Chars... chars) {
    for (; from + 8 <= text.size(); from += 8) {
        if (const std::uint64_t places = (bytes_equal_to(text, from, chars) | ...); places != 0)
            return from + static_cast<std::size_t>(std::countr_zero(places)) / 8;
    }
    while (from < text.size() && ((text[from] != chars) && ...))
        ++from;
    return from;
}

// Where the last `a` or `b` in [`from`, `to`) stands; npos where none does. Eight places are read
// at once, back from `to`.
inline std::size_t find_last_of(std::string_view text, std::size_t from, std::size_t to, char a,
                                char b) {
    for (; to >= from + 8; to -= 8) {
        if (const std::uint64_t places =
                bytes_equal_to(text, to - 8, a) | bytes_equal_to(text, to - 8, b);
            places != 0)
            return to - 8 + static_cast<std::size_t>(63 - std::countl_zero(places)) / 8;
    }
    for (; to > from; --to) {
        if (text[to - 1] == a || text[to - 1] == b) return to - 1;
    }
    return std::string_view::npos;
}

// The first place at or after `at` where `is_part` does not hold; the text's size where it holds
// to the end.
template <typename Part>
std::size_t run_end(std::string_view text, std::size_t at, Part is_part) {
    while (at < text.size() && is_part(text[at]))
        ++at;
    return at;
}

// Where a part of a text, a view into it, stands in it.
inline Span place_in(std::string_view text, std::string_view part) {
    const auto from = static_cast<std::size_t>(part.data() - text.data());
    return {from, from + part.size()};
}

// Where the run of `is_part` that ends right before `end` starts, none before `from`; `end` where
// `is_part` does not hold right before it.
template <typename Part>
std::size_t run_start(std::string_view text, std::size_t end, std::size_t from, Part is_part) {
    while (end > from && is_part(text[end - 1]))
        --end;
    return end;
}

// Where the line that `at` stands on ends: at its line end, or at the text's end.
inline std::size_t end_of_line(std::string_view text, std::size_t at) {
    return at >= text.size() ? at : find_first_of(text, at, '\r', '\n');
}

// Where the line after one that ends at `end` (`end_of_line`) starts: past its line end, "\r\n" as
// one; the text's end where the line ends there.
inline std::size_t next_line_start(std::string_view text, std::size_t end) {
    if (end >= text.size()) return text.size();
    return end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
}

// The first place at or after `at` that is not a blank.
inline std::size_t past_blanks(std::string_view text, std::size_t at) {
    while (const std::size_t size = blank_size(text, at))
        at += size;
    return at;
}

// One line of a text: where it starts, where its text starts past its indentation, and where it
// ends.
struct Line {
    std::size_t start = 0;
    std::size_t text = 0;
    std::size_t end = 0;

    std::size_t column() const { return text - start; }
    bool blank() const { return text == end; }
};

// The lines of a text walked in order, each line's end searched for as a byte search finds it: the
// next "\n" and the next "\r" each found once for all the lines before it, a short line's end
// without a search (`find_char`).
class LineWalk {
  public:
    explicit LineWalk(std::string_view text) : text_(text) {}

    // The line that starts at `start`, at or after the last one's.
    Line line_at(std::size_t start) {
        next_feed_ = next_at(start, '\n', next_feed_);
        next_return_ = next_at(start, '\r', next_return_);
        return {start, past_blanks(text_, start), std::min(next_feed_, next_return_)};
    }

  private:
    // Where the first `c` at or after `start` stands, `known` being where the first stood at or
    // after an earlier start, or npos before the first search.
    std::size_t next_at(std::size_t start, char c, std::size_t known) const {
        if (known != std::string_view::npos && known >= start) return known;
        return std::min(find_char(text_, c, start), text_.size());
    }

    std::string_view text_;
    std::size_t next_feed_ = std::string_view::npos;
    std::size_t next_return_ = std::string_view::npos;
};

// Where the blanks that end right before `end` start, none before `from`; `end` where no blank
// ends there.
inline std::size_t blanks_start(std::string_view text, std::size_t end, std::size_t from = 0) {
    while (const std::size_t size = blank_size_before(text, end)) {
        if (end - size < from) break;
        end -= size;
    }
    return end;
}

// The first place at or after `at` that is not white space.
inline std::size_t past_white_space(std::string_view text, std::size_t at) {
    while (const std::size_t size = white_space_size(text, at))
        at += size;
    return at;
}

// Whether the text is `lower` in any letter case.
inline bool equals_lower(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](char a, char b) { return lower_char(a) == b; });
}

// The first letters of a few words in lower case and the lengths of the words each starts, for
// one test that tells most texts apart from all of them before `equals_lower` compares each ("a"
// and "data" are none of "name", "value", "defaultvalue"; "nose" may be one).
class LowerWordShapes {
  public:
    constexpr void add(std::string_view lower) {
        sizes_[static_cast<unsigned char>(lower.front()) & 63] |= std::uint64_t{1} << lower.size();
    }
    // False where the text equals none of the words in any letter case.
    bool may_equal(std::string_view text) const {
        if (text.empty() || text.size() >= 64) return false;
        const std::uint64_t sizes =
            sizes_[static_cast<unsigned char>(lower_char(text.front())) & 63];
        return ((sizes >> text.size()) & 1) != 0;
    }

  private:
    // By a first byte's low six bits, a bit for the length of each word it starts (each word is
    // shorter than 64).
    std::array<std::uint64_t, 64> sizes_{};
};

// Whether the text ends in `lower`, in any letter case.
inline bool ends_in_lower(std::string_view text, std::string_view lower) {
    return text.size() >= lower.size() &&
           equals_lower(text.substr(text.size() - lower.size()), lower);
}

// Where the name of a command line's option starts when "-" or "--" and a letter stand at `at`
// ("--password", "-p"); npos where none stand.
inline std::size_t option_name_start(std::string_view text, std::size_t at) {
    if (at == text.size() || text[at] != '-') return std::string_view::npos;
    std::size_t name = at + 1;
    if (name < text.size() && text[name] == '-') ++name;
    return name < text.size() && is_letter(text[name]) ? name : std::string_view::npos;
}

// The longest flag: "false".
constexpr std::size_t kLongestFlag = 5;

// A value that only switches something on or off ("TrustServerCertificate=no"), in any letter
// case.
inline bool is_flag(std::string_view text) {
    return text.size() <= kLongestFlag &&
           (equals_lower(text, "true") || equals_lower(text, "false") ||
            equals_lower(text, "yes") || equals_lower(text, "no"));
}

// The bytes of the 8 at `at` that lie from `first` to `last`, both ASCII, each as its high bit (in
// the order of the text, the first lowest). A byte's low seven bits plus 0x80 - n reach its high
// bit where they are n or more, and no sum carries into the next byte.
inline std::uint64_t bytes_between(std::string_view text, std::size_t at, char first, char last) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7F;
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    const std::uint64_t lows = word & kLows;
    const std::uint64_t from_first = lows + kOnes * static_cast<std::uint64_t>(0x80 - first);
    const std::uint64_t past_last = lows + kOnes * static_cast<std::uint64_t>(0x7F - last);
    return from_first & ~past_last & ~word & ~kLows;
}

// The bytes of the 8 at `at` past ASCII, each as its high bit.
inline std::uint64_t bytes_past_ascii(std::string_view text, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word & 0x8080808080808080;
}

// The first place at or after `from` where `is_place` holds; the text's size where none does.
// `candidates(at)` gives the places of the 8 at `at` that may hold it, each as its high bit (some
// that do not, never one left out), so that where a text holds few, eight places are passed over
// at once.
template <typename Candidates, typename Test>
std::size_t find_place(std::string_view text, std::size_t from, Candidates candidates,
                       Test is_place) {
    for (; from + 8 <= text.size(); from += 8) {
        for (std::uint64_t places = candidates(from); places != 0; places &= places - 1) {
            const std::size_t place = from + static_cast<std::size_t>(std::countr_zero(places)) / 8;
            if (is_place(place)) return place;
        }
    }
    for (; from < text.size(); ++from) {
        if (is_place(from)) return from;
    }
    return text.size();
}

// The first place at or after `at` where white space stands; the text's size where none does. A
// short word is read byte by byte; past its first 8 bytes, eight bytes are passed over at once
// where none of them is a blank, a control character or a byte past ASCII.
inline std::size_t word_end(std::string_view text, std::size_t at) {
    for (const std::size_t near_end = std::min(at + 8, text.size()); at < near_end; ++at) {
        if (white_space_size(text, at) > 0) return at;
    }
    return find_place(
        text, at,
        [&](std::size_t from) {
            return bytes_between(text, from, '\t', ' ') | bytes_past_ascii(text, from);
        },
        [&](std::size_t place) { return white_space_size(text, place) > 0; });
}

// Where the word that `at` stands in starts: past the last white space before `at`, none before
// `from`; `from` where no white space stands between them.
inline std::size_t word_start(std::string_view text, std::size_t at, std::size_t from = 0) {
    while (at > from && white_space_size_before(text, at) == 0)
        --at;
    return at;
}

// Whether a flag (`is_flag`) may start with `c`: "t", "f", "y" or "n", in either case.
inline bool may_start_flag(char c) {
    const char lower = lower_char(c);
    return lower == 't' || lower == 'f' || lower == 'y' || lower == 'n';
}

}  // namespace zolm::features::secret_forms
