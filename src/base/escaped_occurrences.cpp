#include "base/escaped_occurrences.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/character_references.hpp"
#include "base/replace_spans.hpp"
#include "base/text.hpp"
#include "base/text_pieces.hpp"
#include "base/utf8.hpp"

namespace zolm {

namespace {

// A text as a server may have spelled it (its JSON escapes undone, its percent escapes decoded),
// and for each byte of it the bytes of the original it came from: [original_start,
// original_end).
struct View {
    std::string text;
    std::vector<std::uint32_t> original_start;
    std::vector<std::uint32_t> original_end;
};

// What one spelling reads at a place: the bytes it stands for and how many it takes; none where
// the byte stands for itself.
using Escape = std::optional<std::pair<std::string, std::size_t>>;

// A spelling: the bytes its escapes start with, and what it reads at one of them.
struct Spelling {
    std::string_view escape_first_bytes;
    Escape (*read)(std::string_view text, std::size_t at);
};

// The character one escape stands for, and how many bytes of the text it takes; none when no
// escape starts here.
Escape escape_at(std::string_view text, std::size_t at) {
    if (text[at] != '\\' || at + 1 >= text.size()) return std::nullopt;
    if (const auto meant = json_short_escape(text[at + 1])) {
        return std::pair{std::string(1, *meant), std::size_t{2}};
    }
    const auto character = json_escaped_character_at(text, at);
    if (!character) return std::nullopt;
    std::string meant;
    append_utf8(meant, character->code_point);
    return std::pair{meant, character->taken};
}

Escape percent_escape_at(std::string_view text, std::size_t at) {
    const int byte = percent_escaped_byte_at(text, at);
    if (byte < 0) return std::nullopt;
    return std::pair{std::string(1, static_cast<char>(byte)), std::size_t{3}};
}

// A form's spelling: "+" for a blank, and percent escapes.
Escape form_escape_at(std::string_view text, std::size_t at) {
    if (text[at] == '+') return std::pair{std::string(" "), std::size_t{1}};
    return percent_escape_at(text, at);
}

// An HTML or XML encoder's spelling: character references.
Escape reference_at(std::string_view text, std::size_t at) {
    const auto reference = character_reference_at(text, at);
    if (!reference) return std::nullopt;
    std::string meant;
    append_utf8(meant, reference->first);
    return std::pair{meant, reference->second};
}

// Where the next byte at or after `at` that may start an escape of the spelling stands.
std::size_t next_escape_start(std::string_view text, std::size_t at, std::string_view first_bytes) {
    const std::size_t next = first_bytes.size() == 1 ? text.find(first_bytes[0], at)
                                                     : text.find_first_of(first_bytes, at);
    return std::min(next, text.size());
}

// The text read with one spelling into `out` (whose memory is used again); where `mapped`, each
// byte mapped back through `base` (what the text was read from) to the original, or to the text
// itself without one.
void read_view(std::string_view text, const View* base, Spelling spelling, bool mapped, View& out) {
    out.text.clear();
    out.original_start.clear();
    out.original_end.clear();
    out.text.reserve(text.size());
    if (mapped) {
        out.original_start.reserve(text.size());
        out.original_end.reserve(text.size());
    }
    // Bytes that start no escape stand for themselves, a run of them copied at once.
    const auto copy = [&](std::size_t from, std::size_t to) {
        out.text.append(text.substr(from, to - from));
        if (!mapped) return;
        if (base) {
            out.original_start.insert(out.original_start.end(), base->original_start.begin() + from,
                                      base->original_start.begin() + to);
            out.original_end.insert(out.original_end.end(), base->original_end.begin() + from,
                                    base->original_end.begin() + to);
            return;
        }
        for (std::size_t at = from; at < to; ++at) {
            out.original_start.push_back(static_cast<std::uint32_t>(at));
            out.original_end.push_back(static_cast<std::uint32_t>(at + 1));
        }
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = next_escape_start(text, at, spelling.escape_first_bytes);
        copy(at, next);
        if (next == text.size()) break;
        at = next;
        const auto escape = spelling.read(text, at);
        if (!escape) {
            copy(at, at + 1);
            ++at;
            continue;
        }
        const auto& [meant, taken] = *escape;
        out.text += meant;
        if (mapped) {
            const auto from = static_cast<std::uint32_t>(base ? base->original_start[at] : at);
            const auto to =
                static_cast<std::uint32_t>(base ? base->original_end[at + taken - 1] : at + taken);
            out.original_start.insert(out.original_start.end(), meant.size(), from);
            out.original_end.insert(out.original_end.end(), meant.size(), to);
        }
        at += taken;
    }
}

constexpr Spelling kJsonEscapes{"\\", escape_at};
constexpr Spelling kPercentEscapes{"%", percent_escape_at};
constexpr Spelling kFormEscapes{"+%", form_escape_at};
constexpr Spelling kCharacterReferences{"&", reference_at};

bool has_any(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) != std::string_view::npos;
}

// Gives each reading of a text other than as written in which a server may have spelled a
// needle, one at a time: JSON-escaped, percent-encoded (hex digits in either case),
// form-encoded, with character references, and JSON-escaped after being percent- or form-encoded
// or given character references. Only those that differ from what they are read from; mapped
// back to the text only where `mapped`.
template <typename Use>
void for_each_spelled_view(std::string_view text, bool mapped, Use use) {
    View view;
    const auto decoded = [&](std::string_view from, const View* base) {
        for (const auto& [spelling, shows] :
             {std::pair{kPercentEscapes, "%"}, {kFormEscapes, "+"}, {kCharacterReferences, "&"}}) {
            if (!has_any(from, shows)) continue;
            read_view(from, base, spelling, mapped, view);
            use(std::as_const(view));
        }
    };
    decoded(text, nullptr);
    if (has_any(text, "\\")) {
        View unescaped;
        read_view(text, nullptr, kJsonEscapes, mapped, unescaped);
        use(std::as_const(unescaped));
        decoded(unescaped.text, &unescaped);
    }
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

SpelledNeedles::SpelledNeedles(const PackedTexts& needles, std::size_t shortest_outside_words,
                               std::size_t most_nodes)
    : needles_(needles), shortest_outside_words_(shortest_outside_words), most_nodes_(most_nodes) {}

NeedleSet SpelledNeedles::set_within(const TextPieces& pieces) const {
    std::vector<NeedleSet::Needle> kept;
    kept.reserve(needles_.size());
    for (const std::string_view needle : needles_) {
        const std::size_t start = pieces.longest_possible_start(needle);
        if (start == 0) continue;
        const bool whole = start == needle.size();
        // Only a whole needle is found, in words or not. Fewer bytes than the shortest needle
        // found outside words are fewer characters too.
        const bool in_words =
            whole && shortest_outside_words_ > 0 &&
            (needle.size() < shortest_outside_words_ ||
             utf8_prefix_bytes(needle, shortest_outside_words_ - 1) == needle.size());
        kept.push_back({needle.substr(0, start), whole, in_words});
    }
    return NeedleSet(kept, most_nodes_);
}

SpelledNeedles::Found SpelledNeedles::find(std::string_view text) const {
    Found found{{}, text.size()};
    if (std::all_of(needles_.begin(), needles_.end(),
                    [](std::string_view needle) { return needle.empty(); })) {
        return found;
    }
    // A character, an escape, a percent escape or a character reference cut short may stand for
    // any character of a needle: each goes with the stretch.
    std::size_t cut = cut_character_start(text);
    cut = std::min({cut_escape_start(text.substr(0, cut)), cut_percent_start(text.substr(0, cut)),
                    cut_reference_start(text.substr(0, cut))});
    // Only what the text's readings can hold of each needle is looked for: its readings are read
    // twice, here without the map back to the text, so that no more than one is held at a time.
    TextPieces pieces(text.size());
    pieces.add(text);
    for_each_spelled_view(text, false, [&pieces](const View& view) { pieces.add(view.text); });
    const NeedleSet set = set_within(pieces);
    if (set.too_large()) {
        found.too_many = true;
        return found;
    }
    auto plain = set.scan(text, cut);
    found.spans = std::move(plain.occurrences);
    found.cut_start = cut - plain.prefix_at_stop;
    // In a reading, the bytes before the cut are those read from the text before it.
    for_each_spelled_view(text, true, [&](const View& view) {
        const auto stop = static_cast<std::size_t>(
            std::lower_bound(view.original_start.begin(), view.original_start.end(), cut) -
            view.original_start.begin());
        const auto read = set.scan(view.text, stop);
        for (const auto& [from, to] : read.occurrences)
            found.spans.emplace_back(view.original_start[from], view.original_end[to - 1]);
        if (read.prefix_at_stop > 0) {
            found.cut_start = std::min<std::size_t>(
                found.cut_start, view.original_start[stop - read.prefix_at_stop]);
        }
    });
    found.spans = merged_spans(std::move(found.spans));
    return found;
}

Spans escaped_occurrence_spans(std::string_view text, const PackedTexts& needles) {
    return SpelledNeedles(needles).find(text).spans;
}

}  // namespace zolm
