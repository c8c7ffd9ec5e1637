#include "base/text.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zolm {

std::size_t wide_space_size(std::string_view text, std::size_t at) {
    // The bytes at `at` and after; 0 past the text's end, which no space holds.
    auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
    };
    switch (byte(0)) {
        case 0xC2:  // U+0085 next line, U+00A0 no-break space
            return byte(1) == 0x85 || byte(1) == 0xA0 ? 2 : 0;
        case 0xE1:  // U+1680 Ogham space mark
            return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;
        case 0xE2: {
            // U+2000 to U+200A (the en and em quads and spaces, the thin and hair spaces...), U+2028
            // line separator, U+2029 paragraph separator, U+202F narrow no-break space; U+205F
            // medium mathematical space
            const int third = byte(2);
            const bool space = byte(1) == 0x80 ? (third >= 0x80 && third <= 0x8A) ||
                                                     third == 0xA8 || third == 0xA9 || third == 0xAF
                                               : byte(1) == 0x81 && third == 0x9F;
            return space ? 3 : 0;
        }
        case 0xE3:  // U+3000 ideographic space
            return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;
        default:
            return 0;
    }
}

namespace {

// Runs of blanks, as a padded value ends with, are passed eight bytes a step.
constexpr std::uint64_t kEightBlanks = 0x2020202020202020;

std::uint64_t eight_bytes_at(std::string_view text, std::size_t at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, text.data() + at, sizeof bytes);
    return bytes;
}

std::size_t ascii_white_space_end(std::string_view text, std::size_t at) {
    while (at + sizeof(std::uint64_t) <= text.size() && eight_bytes_at(text, at) == kEightBlanks)
        at += sizeof(std::uint64_t);
    while (at < text.size() && is_ascii_white_space(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

std::size_t ascii_white_space_start(std::string_view text, std::size_t from, std::size_t end) {
    while (end >= from + sizeof(std::uint64_t) &&
           eight_bytes_at(text, end - sizeof(std::uint64_t)) == kEightBlanks)
        end -= sizeof(std::uint64_t);
    while (end > from && is_ascii_white_space(static_cast<unsigned char>(text[end - 1])))
        --end;
    return end;
}

// A visible ASCII character: past the blank and before DEL.
bool is_visible_ascii(char c) {
    return c > ' ' && c < '\x7F';
}

}  // namespace

std::string_view trim(std::string_view text) {
    // Most texts start and end with a visible ASCII character, which no white space is: nothing
    // to take off.
    if (!text.empty() && is_visible_ascii(text.front()) && is_visible_ascii(text.back()))
        return text;
    std::size_t from = 0;
    for (;;) {
        from = ascii_white_space_end(text, from);
        const std::size_t n = white_space_size(text, from);
        if (n == 0) break;
        from += n;
    }
    std::size_t to = text.size();
    for (;;) {
        to = ascii_white_space_start(text, from, to);
        const std::size_t n = white_space_size_before(text.substr(0, to), to);
        if (n == 0 || to - n < from) break;
        to -= n;
    }
    return text.substr(from, to - from);
}

std::string_view first_line(std::string_view text) {
    return trim(text.substr(0, text.find('\n')));
}

std::vector<std::string_view> split_whitespace(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto n = white_space_size(text, pos);
        if (n == 0) {
            ++pos;
            continue;
        }
        if (pos > start) pieces.push_back(text.substr(start, pos - start));
        pos += n;
        start = pos;
    }
    if (pos > start) pieces.push_back(text.substr(start, pos - start));
    return pieces;
}

// Every byte is written, changed or not, so that the loop is compiled to lower many bytes a step
// (a document as a value is lowered whole).
void ascii_lower_into(std::string_view text, std::string& out) {
    out.assign(text);
    for (char& c : out) {
        const bool upper = static_cast<unsigned char>(c - 'A') < 26;
        c = static_cast<char>(c + (upper ? 'a' - 'A' : 0));
    }
}

std::string ascii_lower(std::string_view text) {
    std::string out;
    ascii_lower_into(text, out);
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const bool lower = static_cast<unsigned char>(c - 'a') < 26;
        c = static_cast<char>(c - (lower ? 'a' - 'A' : 0));
    }
    return out;
}

std::string percent_encode_segment(std::string_view segment) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const bool dots_only = segment == "." || segment == "..";
    std::string out;
    out.reserve(segment.size());
    for (const char ch : segment) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '~' ||
                                (c == '.' && !dots_only);
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

bool is_ascii_text(std::string_view text) {
    // Eight bytes at a time: a name or a value as long as a document is passed at a word a step.
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        if ((eight_bytes_at(text, at) & 0x8080808080808080) != 0) return false;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), is_ascii);
}

bool is_hex_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return hex_digit_value(c) >= 0; });
}

namespace {

// The code unit of a JSON "\\u" escape that starts at `at` ("\\u00e9" gives 0xE9, either case); none
// where no such escape starts there.
std::optional<std::uint32_t> json_code_unit_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    std::uint32_t unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_digit_value(text[i]);
        if (digit < 0) return std::nullopt;
        unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    return unit;
}

}  // namespace

std::optional<JsonEscapedCharacter> json_escaped_character_at(std::string_view text,
                                                              std::size_t at) {
    const auto unit = json_code_unit_at(text, at);
    if (!unit) return std::nullopt;
    if (*unit < 0xD800 || *unit > 0xDFFF) return JsonEscapedCharacter{*unit, 6};
    // A surrogate stands for a character only with its other half.
    const auto low = json_code_unit_at(text, at + 6);
    if (*unit > 0xDBFF || !low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
    return JsonEscapedCharacter{0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00), 12};
}

std::string_view sas_field(std::string_view text, std::string_view name) {
    for (auto at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const std::size_t value = at + name.size() + 1;
        if (value > text.size() || text[value - 1] != '=') continue;
        if (at > 0 && text[at - 1] != '&' && text[at - 1] != '?') continue;
        const std::size_t end = std::min(text.find_first_of("&;\"'<>", value), text.size());
        return text.substr(value, end - value);
    }
    return {};
}

namespace {

std::string decoded(std::string_view text, bool plus_as_blank) {
    std::string out;
    out.reserve(text.size());
    read_percent_decoded(text, plus_as_blank,
                         [&out](char byte, std::size_t, std::size_t) { out.push_back(byte); });
    return out;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    return decoded(text, false);
}

std::string form_decode(std::string_view text) {
    return decoded(text, true);
}

}  // namespace zolm
