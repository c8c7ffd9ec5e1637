#pragma once
// Finding a text however a server spelled it in an answer: as written, with JSON string escapes
// ("\u002B" or "\u002b" for "+", "\u0026" for "&", "\/" for "/", "\"" for a quote, a pair of
// "\uXXXX" for a character beyond the first plane), percent-encoded with capital or small hex
// digits ("%2F", "%2f"), form-encoded ("+" for a blank), or JSON-escaped after being percent- or
// form-encoded: a server that echoes a value may write it out again in any of these.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/needle_set.hpp"
#include "base/replace_spans.hpp"

namespace zolm {

// Needles to find in any of those spellings, each reading of a text searched for all of them at
// once: linear in the text's length and the needles' total length, however many needles there are.
class SpelledNeedles {
  public:
    explicit SpelledNeedles(const std::vector<std::string>& needles);

    // What one reading of a text finds of the needles, in any spelling.
    struct Found {
        // Where they stand: merged spans (occurrences that overlap, of one needle or of several,
        // are one span), for replace_spans.
        Spans spans;
        // Where the end of the text begins one of them, as a text cut short inside a needle ends:
        // the start of the longest such stretch, with an escape or a percent escape cut short at
        // the very end ("\u00", a surrogate without its other half, "%2") and a run of U+FFFD
        // there (a character cut short, decoded lossily) taken along whatever they stood for;
        // the text's size when it ends in none.
        std::size_t cut_start = 0;
    };
    Found find(std::string_view text) const;

  private:
    NeedleSet set_;
};

// SpelledNeedles(needles).find(text).spans.
Spans escaped_occurrence_spans(std::string_view text, const std::vector<std::string>& needles);

// Every occurrence of each needle in `text`, in any spelling, replaced by `replacement`. All are
// found in the text as given, and occurrences that overlap are replaced as one: masking one of two
// secrets that share bytes leaves no part of the other.
std::string replace_escaped_occurrences(std::string text, const std::vector<std::string>& needles,
                                        std::string_view replacement);

}  // namespace zolm
