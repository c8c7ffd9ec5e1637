#pragma once
// Finding a text however a JSON writer spelled it: a server that echoes a value into a JSON answer
// may escape any of its characters ("\u002B" or "\u002b" for "+", "\u0026" for "&", "\/" for "/",
// "\"" for a quote, a pair of "\uXXXX" for a character beyond the first plane).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/replace_spans.hpp"

namespace zolm {

// Where each needle stands in `text`, written plainly or with JSON string escapes: merged spans
// (occurrences that overlap, of one needle or of several, are one span), for replace_spans.
Spans escaped_occurrence_spans(std::string_view text, const std::vector<std::string>& needles);

// Every occurrence of each needle in `text`, written plainly or with JSON string escapes,
// replaced by `replacement`. All are found in the text as given, and occurrences that overlap are
// replaced as one: masking one of two secrets that share bytes leaves no part of the other.
std::string replace_escaped_occurrences(std::string text, const std::vector<std::string>& needles,
                                        std::string_view replacement);

// Where the end of `text` begins one of the needles, written plainly or with JSON string escapes,
// as a text cut short inside a needle ends: the start of the longest such stretch, an escape cut
// short at the very end ("\u00", a surrogate without its other half) taken along whatever it
// stood for; text.size() when the text ends in none. Linear in the text's length and the
// needles' total length.
std::size_t needle_start_at_end(std::string_view text, const std::vector<std::string>& needles);

}  // namespace zolm
