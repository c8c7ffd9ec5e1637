#pragma once
// The one way a hand-written link line "Source->Target" or "Source->Target:label" is split; the
// graph and the links checks must agree on it, or a line that passes the checks could draw an
// edge between other workflows than the ones it was checked for.

#include <optional>
#include <string_view>

namespace zolm::chain {

struct LinkLine {
    std::string_view source;
    std::string_view target;
    std::optional<std::string_view> label;  // absent when no colon follows the target

    bool operator==(const LinkLine&) const = default;
};

// Cut at the first "->", the rest at its first ":", every part trimmed of Unicode white space.
// Nothing when the line holds no "->". The views point into `line`.
std::optional<LinkLine> split_link_line(std::string_view line);

}  // namespace zolm::chain
