/*
 * Rebuilds a text with its spans replaced, and turns spans in any order into the ordered, separate
 * ones this needs.
 */
#include "base/replace_spans.hpp"

#include <algorithm>

namespace zolm {

void replace_spans(std::string& text, const Spans& spans, std::string_view replacement) {
    if (spans.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (const auto& [from, to] : spans) {
        // A span starting before `done` would make this length wrap around.
        out.append(text, done, from - done);
        out.append(replacement);
        done = to;
    }
    out.append(text, done);
    text = std::move(out);
}

Spans merged_spans(Spans spans) {
    // Spans merged already, or found in order, are not sorted again; they are joined in place.
    if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
    std::size_t kept = 0;
    for (const Span& span : spans) {
        // Spans that only touch stay apart: {0,3}, {2,5}, {5,6} become {0,5}, {5,6}.
        if (kept > 0 && span.first < spans[kept - 1].second) {
            spans[kept - 1].second = std::max(spans[kept - 1].second, span.second);
        } else {
            spans[kept++] = span;
        }
    }
    spans.resize(kept);
    return spans;
}

}  // namespace zolm
