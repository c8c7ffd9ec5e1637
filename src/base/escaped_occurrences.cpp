#include "base/escaped_occurrences.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/replace_spans.hpp"
#include "base/text.hpp"

namespace zolm {

namespace {

// The text with its JSON escapes undone, and for each byte of it the bytes of the original it
// came from: [from, to).
struct Unescaped {
    std::string text;
    std::vector<std::size_t> from;
    std::vector<std::size_t> to;
};

std::optional<std::uint32_t> code_unit_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_digit_value(text[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The character one escape stands for, and how many bytes of the text it takes; none when no
// escape starts here.
std::optional<std::pair<std::string, std::size_t>> escape_at(std::string_view text,
                                                             std::size_t at) {
    if (text[at] != '\\' || at + 1 >= text.size()) return std::nullopt;
    constexpr std::string_view kShort = "\"\\/bfnrt";
    constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
    if (const auto which = kShort.find(text[at + 1]); which != std::string_view::npos) {
        return std::pair{std::string(1, kMeant[which]), std::size_t{2}};
    }
    const auto unit = code_unit_at(text, at);
    if (!unit) return std::nullopt;
    std::string meant;
    if (*unit < 0xD800 || *unit > 0xDFFF) {
        append_utf8(meant, *unit);
        return std::pair{meant, std::size_t{6}};
    }
    // A surrogate stands for a character only with its other half.
    const auto low = code_unit_at(text, at + 6);
    if (*unit > 0xDBFF || !low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
    append_utf8(meant, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
    return std::pair{meant, std::size_t{12}};
}

Unescaped undo_escapes(std::string_view text) {
    Unescaped out;
    for (std::size_t at = 0; at < text.size();) {
        const auto escape = escape_at(text, at);
        const std::string meant = escape ? escape->first : std::string(1, text[at]);
        const std::size_t taken = escape ? escape->second : 1;
        for (const char c : meant) {
            out.text += c;
            out.from.push_back(at);
            out.to.push_back(at + taken);
        }
        at += taken;
    }
    return out;
}

// The occurrences written plainly, from the left, each after the one before.
Spans plain_spans(std::string_view text, std::string_view needle) {
    Spans spans;
    for (auto at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size())) {
        spans.emplace_back(at, at + needle.size());
    }
    return spans;
}

// The occurrences that escapes spelled: found in the unescaped text, as spans of the original.
Spans escaped_spans(const Unescaped& unescaped, std::string_view needle) {
    Spans spans;
    for (auto at = unescaped.text.find(needle); at != std::string::npos;
         at = unescaped.text.find(needle, at + needle.size())) {
        // Two occurrences may meet inside one escape (of a character of several bytes): one span.
        const auto from = unescaped.from[at];
        const auto to = unescaped.to[at + needle.size() - 1];
        if (!spans.empty() && from < spans.back().second) {
            spans.back().second = to;
        } else {
            spans.emplace_back(from, to);
        }
    }
    return spans;
}

// The length of the longest end of `text` that begins `needle` (the whole needle included): the
// needle's failure function, then its matcher over the text's last needle.size() bytes, the most
// such an end can take.
std::size_t needle_prefix_at_end(std::string_view text, std::string_view needle) {
    if (needle.empty()) return 0;
    std::vector<std::size_t> failure(needle.size(), 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = failure[k - 1];
        if (needle[i] == needle[k]) ++k;
        failure[i] = k;
    }
    std::size_t k = 0;
    for (const char c : text.substr(text.size() - std::min(text.size(), needle.size()))) {
        if (k == needle.size()) k = failure[k - 1];
        while (k > 0 && c != needle[k])
            k = failure[k - 1];
        if (c == needle[k]) ++k;
    }
    return k;
}

bool is_hex_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return hex_digit_value(c) >= 0; });
}

bool is_high_surrogate(std::string_view hex) {
    return hex.size() == 4 && is_hex_text(hex) && (hex[0] == 'd' || hex[0] == 'D') &&
           hex_digit_value(hex[1]) >= 8 && hex_digit_value(hex[1]) <= 0xB;
}

// Whether the backslash at `at` starts an escape rather than ends one: an even number of
// backslashes stands right before it.
bool starts_escape(std::string_view text, std::size_t at) {
    std::size_t before = 0;
    while (before < at && text[at - 1 - before] == '\\')
        ++before;
    return before % 2 == 0;
}

// Where an escape that the text's end cut short starts ("\", "\u", "\u0", up to "\u002", a
// high surrogate without its other half, or with that half cut short); text.size() when none.
std::size_t cut_escape_start(std::string_view text) {
    constexpr std::size_t kLongestCut = 11;  // "\uD83D\u123"
    for (std::size_t back = 1; back <= std::min(kLongestCut, text.size()); ++back) {
        const std::size_t at = text.size() - back;
        if (text[at] != '\\' || !starts_escape(text, at)) continue;
        const auto rest = text.substr(at + 1);
        if (rest.size() == 5 && rest[0] == 'u' && is_high_surrogate(rest.substr(1))) return at;
        const bool unit_cut =
            rest.empty() || (rest[0] == 'u' && rest.size() <= 4 && is_hex_text(rest.substr(1)));
        if (!unit_cut) return text.size();
        // The low half of a pair cut short: the pair starts with its high half.
        if (at >= 6 && text.substr(at - 6, 2) == "\\u" &&
            is_high_surrogate(text.substr(at - 4, 4)) && starts_escape(text, at - 6)) {
            return at - 6;
        }
        return at;
    }
    return text.size();
}

}  // namespace

std::size_t needle_start_at_end(std::string_view text, const std::vector<std::string>& needles) {
    if (needles.empty()) return text.size();
    // An escape cut short may stand for any character of a needle: it goes with the stretch.
    const std::size_t escape = cut_escape_start(text);
    const auto head = text.substr(0, escape);
    std::size_t start = escape;
    for (const auto& needle : needles)
        start = std::min(start, escape - needle_prefix_at_end(head, needle));
    if (head.find('\\') != std::string_view::npos) {
        const Unescaped unescaped = undo_escapes(head);
        for (const auto& needle : needles) {
            const std::size_t taken = needle_prefix_at_end(unescaped.text, needle);
            if (taken > 0) start = std::min(start, unescaped.from[unescaped.text.size() - taken]);
        }
    }
    return start;
}

Spans escaped_occurrence_spans(std::string_view text, const std::vector<std::string>& needles) {
    const bool has_escapes = text.find('\\') != std::string_view::npos;
    const Unescaped unescaped = has_escapes ? undo_escapes(text) : Unescaped{};
    // Each needle once: the spans of one given twice would be found twice.
    std::vector<std::string_view> distinct(needles.begin(), needles.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    Spans found;
    for (const auto needle : distinct) {
        if (needle.empty()) continue;
        const Spans plain = plain_spans(text, needle);
        found.insert(found.end(), plain.begin(), plain.end());
        if (has_escapes) {
            const Spans escaped = escaped_spans(unescaped, needle);
            found.insert(found.end(), escaped.begin(), escaped.end());
        }
    }
    return merged_spans(std::move(found));
}

std::string replace_escaped_occurrences(std::string text, const std::vector<std::string>& needles,
                                        std::string_view replacement) {
    replace_spans(text, escaped_occurrence_spans(text, needles), replacement);
    return text;
}

}  // namespace zolm
