#include "features/common/number_text.hpp"

#include <cmath>

#include <fmt/format.h>

namespace zolm::features {

std::optional<std::uint64_t> parse_selector_number(std::string_view text, std::uint64_t max) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string whole_number(double value) {
    return fmt::format("{:.0f}", std::nearbyint(value));
}

}  // namespace zolm::features
