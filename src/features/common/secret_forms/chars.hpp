#pragma once
// The characters the secret rule's readers tell apart (`secret_setting`), in ASCII: a setting's
// value is read byte by byte, and a byte past ASCII is none of these.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace zolm::features::secret_forms {

inline bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
inline bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_letter(char c) {
    return is_upper(c) || is_lower(c);
}
inline bool is_letter_or_digit(char c) {
    return is_letter(c) || is_digit(c);
}
inline char lower_char(char c) {
    return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
// A carriage return ends a line as a line feed does, alone or before one.
inline bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}
inline bool is_white_space(char c) {
    return is_blank(c) || is_line_end(c);
}
inline bool is_quote(char c) {
    return c == '"' || c == '\'';
}

// The first place at or after `at` where `is_part` does not hold; the text's size where it holds
// to the end.
template <typename Part>
std::size_t run_end(std::string_view text, std::size_t at, Part is_part) {
    while (at < text.size() && is_part(text[at]))
        ++at;
    return at;
}

// The first place at or after `at` that is not a blank.
inline std::size_t past_blanks(std::string_view text, std::size_t at) {
    return run_end(text, at, is_blank);
}

// Whether the text is `lower` in any letter case.
inline bool equals_lower(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](char a, char b) { return lower_char(a) == b; });
}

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

}  // namespace zolm::features::secret_forms
