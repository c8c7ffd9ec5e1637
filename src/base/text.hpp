#pragma once
// Small text helpers shared by every layer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolm {

// White space is ASCII's (blank, tab, line feed, vertical tab, form feed, carriage return) and the
// Unicode space characters in UTF-8 (no-break space, the em and en spaces, the line and paragraph
// separators...), for every reader of the program's texts. Readers ask at every byte, so the
// bytes that start no space are told apart inline.

// The size in bytes of the Unicode space character above ASCII that starts at `at`; 0 where none
// does (`white_space_size` asks only at a byte that may start one).
std::size_t wide_space_size(std::string_view text, std::size_t at);

// Whether an ASCII byte is white space.
inline bool is_ascii_white_space(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// A set of bytes as a table by byte, for a pass over a text that stops at any of them: one look-up
// a byte, where a search of the set would be a call.
constexpr std::array<bool, 256> byte_set(std::string_view bytes) {
    std::array<bool, 256> set{};
    for (const char c : bytes)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

// Whether a byte is ASCII (below 0x80), and whether every byte of a text is.
inline bool is_ascii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}
bool is_ascii_text(std::string_view text);

// Whether a byte is an ASCII letter or digit (A-Z, a-z, 0-9); a byte past ASCII never is.
inline bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The size in bytes of the white-space character that starts at `at`; 0 where none does, or past
// the text's end.
inline std::size_t white_space_size(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) return is_ascii_white_space(byte) ? 1 : 0;
    // Each Unicode space starts with 0xC2, 0xE1, 0xE2 or 0xE3.
    return byte == 0xC2 || (byte >= 0xE1 && byte <= 0xE3) ? wide_space_size(text, at) : 0;
}

// The size in bytes of the white-space character that ends right before `end`; 0 where none does.
inline std::size_t white_space_size_before(std::string_view text, std::size_t end) {
    if (end == 0) return 0;
    const auto last = static_cast<unsigned char>(text[end - 1]);
    if (last < 0x80) return is_ascii_white_space(last) ? 1 : 0;
    // A Unicode space ends in a byte that continues a character (0x80 to 0xBF), and no byte of its
    // that continues it starts a white-space character of its own.
    if (last > 0xBF) return 0;
    for (std::size_t size = 2; size <= 3 && size <= end; ++size) {
        if (white_space_size(text, end - size) == size) return size;
    }
    return 0;
}

// Without leading and trailing white space.
std::string_view trim(std::string_view text);

// The text before its first line feed, trimmed as above (a carriage return before the line feed
// goes with it); the whole text trimmed when it has no line feed.
std::string_view first_line(std::string_view text);

// The pieces between runs of that same white space, empty pieces dropped, in order.
std::vector<std::string_view> split_whitespace(std::string_view text);

// A copy in which only A-Z are lowered; every other byte stays as it is.
std::string ascii_lower(std::string_view text);
// The same copy written into `out`, in place of what it held (room it has is used again).
void ascii_lower_into(std::string_view text, std::string& out);

// A copy in which only a-z are raised; every other byte stays as it is.
std::string ascii_upper(std::string_view text);

// One path segment of a URL: every byte but A-Z a-z 0-9 - . _ ~ as %XX, and the segments "." and
// ".." with their dots encoded too, so outside text can never change which path is addressed.
std::string percent_encode_segment(std::string_view segment);

// The value of a hexadecimal digit (either case); -1 for any other character.
inline int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether every character of the text is a hexadecimal digit, in either case ("3F2B8c1e"); an
// empty text is.
bool is_hex_text(std::string_view text);

// A character as a JSON string escapes it with "\\u": its code point, and how many bytes of the
// text the escape takes.
struct JsonEscapedCharacter {
    std::uint32_t code_point = 0;
    std::size_t taken = 0;
};

// The character a "\\u" escape that starts at `at` stands for ("\\u00e9" for U+00E9, 6 bytes),
// a pair of them for a character beyond the first plane ("\\ud83d\\ude00" for U+1F600, 12
// bytes); none where no such escape starts there, or where a surrogate stands without its other
// half.
std::optional<JsonEscapedCharacter> json_escaped_character_at(std::string_view text,
                                                              std::size_t at);

// The character that a JSON escape of one character stands for, by the character `c` after its
// "\\": '"', '\\', '/', 'b', 'f', 'n', 'r' and 't' ("\\n" for a line feed, "\\/" for "/"); none for
// any other.
inline std::optional<char> json_short_escape(char c) {
    constexpr std::string_view kShort = "\"\\/bfnrt";
    constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
    const auto which = kShort.find(c);
    if (which == std::string_view::npos) return std::nullopt;
    return kMeant[which];
}

// The value of the first field `name` of a shared access signature, where it stands in the text
// ("sr=...&sig=AbC%2B...&se=1700000000&skn=send" with "sig" gives "AbC%2B..."): a field starts the
// text or follows "&" or "?", and its value ends at the next "&", ";", quote, "<" or ">" (a token
// written in a header, a JSON string or an HTML attribute) or at the text's end. Empty where no
// such field stands, or where its value is empty.
std::string_view sas_field(std::string_view text, std::string_view name);

// The byte that two hexadecimal digits starting at `at` name ("2F" gives 0x2F, either case); -1
// where two do not stand there.
inline int hex_byte_at(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size()) return -1;
    const int high = hex_digit_value(text[at]);
    const int low = hex_digit_value(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The byte that a percent escape ("%" and two hexadecimal digits, either case) starting at `at`
// names ("%2F" gives "/"); -1 where none starts there: a "%" without two hex digits after it, or
// with the text's end before its second digit ("%2"), stands for itself.
inline int percent_escaped_byte_at(std::string_view text, std::size_t at) {
    return text[at] == '%' ? hex_byte_at(text, at + 1) : -1;
}

// Reads the text percent-decoded in one pass, giving `take` each decoded byte with where it
// starts in the text and how many bytes of it it takes (3 for an escape, else 1). Where
// `plus_as_blank`, a "+" is read as a blank, as a form's value is; a "+" that an escape names
// ("%2B") stays a "+".
template <typename Take>
void read_percent_decoded(std::string_view text, bool plus_as_blank, Take take) {
    for (std::size_t at = 0; at < text.size();) {
        if (const int byte = percent_escaped_byte_at(text, at); byte >= 0) {
            take(static_cast<char>(byte), at, std::size_t{3});
            at += 3;
        } else {
            take(plus_as_blank && text[at] == '+' ? ' ' : text[at], at, std::size_t{1});
            ++at;
        }
    }
}

// Every "%" followed by two hexadecimal digits (either case) as the byte they name; everything
// else, "+" included, as it is.
std::string percent_decode(std::string_view text);

// A value of a form-encoded query as a server reads it: percent_decode with every "+" written
// as a blank.
std::string form_decode(std::string_view text);

}  // namespace zolm
