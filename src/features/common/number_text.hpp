#pragma once
// Numbers as the chain views read them from their selectors and write them in their cells.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolm::features {

// A selector's value: decimal digits with an optional leading "+"; none for an empty text, a lone
// sign, any other character or a value above `max`.
std::optional<std::uint64_t> parse_selector_number(std::string_view text,
                                                   std::uint64_t max = UINT64_MAX);

// The nearest whole number, an exact half to the even neighbour ("12" for 12.5).
std::string whole_number(double value);

}  // namespace zolm::features
