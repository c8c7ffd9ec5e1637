#include "base/replace_spans.hpp"

#include <algorithm>

namespace zolm {

void replace_spans(std::string& text, const Spans& spans, std::string_view replacement) {
    if (spans.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (const auto& [from, to] : spans) {
        out.append(text, done, from - done);
        out.append(replacement);
        done = to;
    }
    out.append(text, done);
    text = std::move(out);
}

Spans merged_spans(Spans spans) {
    std::sort(spans.begin(), spans.end());
    Spans merged;
    for (const auto& [from, to] : spans) {
        if (!merged.empty() && from < merged.back().second) {
            merged.back().second = std::max(merged.back().second, to);
        } else {
            merged.emplace_back(from, to);
        }
    }
    return merged;
}

}  // namespace zolm
