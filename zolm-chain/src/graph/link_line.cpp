/*
 * Splits a link line by position alone: "a->b->c:x:y" gives source "a", target "b->c" and label
 * "x:y". Empty parts are not rejected, and "a->b:" has a present but empty label.
 */
#include "graph/link_line.hpp"

#include "graph/text.hpp"

#include "base/text.hpp"
#include "base/utf8.hpp"

namespace zolm::chain {

std::optional<LinkLine> split_link_line(std::string_view line) {
    const auto arrow = line.find("->");
    if (arrow == std::string_view::npos) return std::nullopt;
    LinkLine out;
    out.source = zolm::trim(line.substr(0, arrow));
    const auto rest = line.substr(arrow + 2);
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) {
        out.target = zolm::trim(rest);
    } else {
        out.target = zolm::trim(rest.substr(0, colon));
        out.label = zolm::trim(rest.substr(colon + 1));
    }
    return out;
}

}  // namespace zolm::chain
