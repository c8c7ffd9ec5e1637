#pragma once
// Finding a text however a JSON writer spelled it: a server that echoes a value into a JSON answer
// may escape any of its characters ("\u002B" or "\u002b" for "+", "\u0026" for "&", "\/" for "/",
// "\"" for a quote, a pair of "\uXXXX" for a character beyond the first plane).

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

}  // namespace zolm
