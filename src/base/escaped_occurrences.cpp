#include "base/escaped_occurrences.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/replace_spans.hpp"
#include "base/text.hpp"

namespace zolm {

namespace {

// A text as a server may have spelled it (its JSON escapes undone, its percent escapes decoded),
// and for each byte of it the bytes of the original it came from: [from, to).
struct View {
    std::string text;
    std::vector<std::size_t> from;
    std::vector<std::size_t> to;
};

// What one spelling reads at a place: the bytes it stands for and how many it takes; none where
// the byte stands for itself.
using Spelling = std::optional<std::pair<std::string, std::size_t>> (*)(std::string_view text,
                                                                        std::size_t at);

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

std::optional<std::pair<std::string, std::size_t>> percent_escape_at(std::string_view text,
                                                                     std::size_t at) {
    if (text[at] != '%' || at + 2 >= text.size()) return std::nullopt;
    const int high = hex_digit_value(text[at + 1]);
    const int low = hex_digit_value(text[at + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    return std::pair{std::string(1, static_cast<char>(high * 16 + low)), std::size_t{3}};
}

// A form's spelling: "+" for a blank, and percent escapes.
std::optional<std::pair<std::string, std::size_t>> form_escape_at(std::string_view text,
                                                                  std::size_t at) {
    if (text[at] == '+') return std::pair{std::string(" "), std::size_t{1}};
    return percent_escape_at(text, at);
}

// The text read with one spelling, mapped back to the bytes of `base`'s original.
View read_view(const View& base, Spelling spelling) {
    const std::string_view text = base.text;
    View out;
    out.text.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto escape = spelling(text, at);
        const std::size_t taken = escape ? escape->second : 1;
        const auto meant = escape ? std::string_view(escape->first) : text.substr(at, 1);
        for (const char c : meant) {
            out.text += c;
            out.from.push_back(base.from[at]);
            out.to.push_back(base.to[at + taken - 1]);
        }
        at += taken;
    }
    return out;
}

// The text as its own view: each byte from itself.
View plain_view(std::string_view text) {
    View out{std::string(text), std::vector<std::size_t>(text.size()),
             std::vector<std::size_t>(text.size())};
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.from[i] = i;
        out.to[i] = i + 1;
    }
    return out;
}

bool has_any(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) != std::string_view::npos;
}

// The readings of a text other than as written in which a server may have spelled a needle:
// JSON-escaped, percent-encoded (hex digits in either case), form-encoded, and JSON-escaped after
// being percent- or form-encoded. Only those that differ from what they are read from.
std::vector<View> spelled_views(std::string_view text) {
    std::vector<View> views;
    if (!has_any(text, "\\%+")) return views;
    const View plain = plain_view(text);
    const auto add_decoded = [&views](const View& base) {
        if (has_any(base.text, "%")) views.push_back(read_view(base, percent_escape_at));
        if (has_any(base.text, "+")) views.push_back(read_view(base, form_escape_at));
    };
    add_decoded(plain);
    if (has_any(text, "\\")) {
        views.push_back(read_view(plain, escape_at));
        const View unescaped = views.back();
        add_decoded(unescaped);
    }
    return views;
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

// Where a percent escape that the text's end cut short starts ("%", "%4"); text.size() when none.
std::size_t cut_percent_start(std::string_view text) {
    if (text.ends_with('%')) return text.size() - 1;
    if (text.size() >= 2 && text[text.size() - 2] == '%' && hex_digit_value(text.back()) >= 0) {
        return text.size() - 2;
    }
    return text.size();
}

// Where the run of U+FFFD that ends the text starts: a character cut short, decoded lossily.
std::size_t cut_character_start(std::string_view text) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t end = text.size();
    while (text.substr(0, end).ends_with(kReplacement))
        end -= kReplacement.size();
    return end;
}

}  // namespace

SpelledNeedles::SpelledNeedles(const std::vector<std::string>& needles) : set_(needles) {}

Spans SpelledNeedles::occurrences(std::string_view text) const {
    if (set_.empty()) return {};
    Spans found = set_.occurrences(text);
    for (const View& view : spelled_views(text)) {
        for (const auto& [from, to] : set_.occurrences(view.text))
            found.emplace_back(view.from[from], view.to[to - 1]);
    }
    return merged_spans(std::move(found));
}

std::size_t SpelledNeedles::start_at_end(std::string_view text) const {
    if (set_.empty()) return text.size();
    // A character, an escape or a percent escape cut short may stand for any character of a
    // needle: each goes with the stretch.
    std::size_t cut = cut_character_start(text);
    cut = std::min(cut_escape_start(text.substr(0, cut)), cut_percent_start(text.substr(0, cut)));
    const auto head = text.substr(0, cut);
    std::size_t start = cut - set_.prefix_at_end(head);
    for (const View& view : spelled_views(head)) {
        const std::size_t taken = set_.prefix_at_end(view.text);
        if (taken > 0) start = std::min(start, view.from[view.text.size() - taken]);
    }
    return start;
}

std::size_t needle_start_at_end(std::string_view text, const std::vector<std::string>& needles) {
    return SpelledNeedles(needles).start_at_end(text);
}

Spans escaped_occurrence_spans(std::string_view text, const std::vector<std::string>& needles) {
    return SpelledNeedles(needles).occurrences(text);
}

std::string replace_escaped_occurrences(std::string text, const std::vector<std::string>& needles,
                                        std::string_view replacement) {
    replace_spans(text, escaped_occurrence_spans(text, needles), replacement);
    return text;
}

}  // namespace zolm
