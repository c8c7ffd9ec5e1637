#pragma once
// Finding a text however a server spelled it in an answer: as written, with JSON string escapes
// ("\u002B" or "\u002b" for "+", "\u0026" for "&", "\/" for "/", "\"" for a quote, a pair of
// "\uXXXX" for a character beyond the first plane), percent-encoded with capital or small hex
// digits ("%2F", "%2f"), form-encoded ("+" for a blank), with character references as HTML and
// XML write them ("&#x2B;", "&#43;", "&amp;", "&eacute;"), or JSON-escaped after being percent-
// or form-encoded or given character references: a server that echoes a value may write it out
// again in any of these.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "base/needle_set.hpp"
#include "base/packed_texts.hpp"
#include "base/replace_spans.hpp"

namespace zolm {

class TextPieces;

// Needles to find in any of those spellings, each reading of a text searched for all of them at
// once: linear in the text's length and the needles' total length, however many needles there
// are. A search looks only for what the text's readings can hold of each needle (a needle longer
// than all of them, or with bytes in a row that none of them holds, only for a start of it), so
// the memory it takes stays within a few times the text's length and the needles', however
// many and however long the needles are.
class SpelledNeedles {
  public:
    // Keeps the needles where they are (they must outlive it: a request's needles are many
    // megabytes, and an answer is masked once), and does no more. A needle of fewer characters than
    // `shortest_outside_words` is found only as a whole word, in any spelling (NeedleSet::Needle:
    // no ASCII letter or digit right before or after it), so that a short password "ops" is masked
    // in "password ops" and not in "shops".
    // A search whose needles, kept as far as the text's readings can hold them, would make an
    // automaton of more than `most_nodes` nodes (NeedleSet) looks for nothing and says so
    // (Found::too_many): many long needles over a small alphabet ("ACGT...") share few nodes,
    // and their automaton would cost seconds and hundreds of megabytes for one text.
    explicit SpelledNeedles(const PackedTexts& needles, std::size_t shortest_outside_words = 0,
                            std::size_t most_nodes = std::numeric_limits<std::uint32_t>::max());
    SpelledNeedles(PackedTexts&&, std::size_t = 0, std::size_t = 0) = delete;

    // What one reading of a text finds of the needles, in any spelling.
    struct Found {
        // Where they stand: merged spans (occurrences that overlap, of one needle or of several,
        // are one span), for replace_spans.
        Spans spans;
        // Where the end of the text begins one of them, as a text cut short inside a needle ends:
        // the start of the longest such stretch, with an escape, a percent escape or a character
        // reference cut short at the very end ("\u00", a surrogate without its other half, "%2",
        // "&#x2", "&am") and a run of U+FFFD there (a character cut short, decoded lossily) taken
        // along whatever they stood for; the text's size when it ends in none.
        std::size_t cut_start = 0;
        // The needles were past the budget: nothing was looked for, `spans` is empty.
        bool too_many = false;
    };
    Found find(std::string_view text) const;

  private:
    // The set of what the texts that `pieces` were made of can hold of each needle.
    NeedleSet set_within(const TextPieces& pieces) const;

    const PackedTexts& needles_;
    std::size_t shortest_outside_words_ = 0;
    std::size_t most_nodes_;
};

// SpelledNeedles(needles).find(text).spans.
Spans escaped_occurrence_spans(std::string_view text, const PackedTexts& needles);

}  // namespace zolm
