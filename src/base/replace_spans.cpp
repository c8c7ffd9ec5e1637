#include "base/replace_spans.hpp"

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

}  // namespace zolm
