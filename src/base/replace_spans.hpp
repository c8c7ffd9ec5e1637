#pragma once
// Replacing stretches of a text in one pass: the masking of secrets finds where they stand first
// and builds the new text once, so a text with many of them is not moved at each one.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zolm {

// A stretch of a text, [from, to).
using Span = std::pair<std::size_t, std::size_t>;
// Stretches of a text, in order and apart (one may end where the next begins).
using Spans = std::vector<Span>;

// Replaces each span by `replacement`: the bytes between the spans are copied once, however many
// spans there are.
void replace_spans(std::string& text, const Spans& spans, std::string_view replacement);

// The spans in order, those that overlap joined into one: the stretches of text that any of them
// covers, as replace_spans takes them.
Spans merged_spans(Spans spans);

}  // namespace zolm
