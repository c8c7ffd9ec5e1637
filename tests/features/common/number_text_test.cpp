// Selector values read as numbers, and whole-number cells.

#include "features/common/number_text.hpp"

#include <gtest/gtest.h>

namespace zolm::features {
namespace {

TEST(SelectorNumber, DigitsWithAnOptionalPlusWithinTheLimit) {
    const struct {
        const char* text;
        std::uint64_t max;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"20", UINT64_MAX, 20},
        {"+50", UINT64_MAX, 50},
        {"0", UINT64_MAX, 0},
        {"007", UINT64_MAX, 7},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, std::nullopt},
        {"4294967295", UINT32_MAX, 4294967295u},
        {"4294967296", UINT32_MAX, std::nullopt},
        {"", UINT64_MAX, std::nullopt},
        {"+", UINT64_MAX, std::nullopt},
        {"-1", UINT64_MAX, std::nullopt},
        {"++1", UINT64_MAX, std::nullopt},
        {" 1", UINT64_MAX, std::nullopt},
        {"1.5", UINT64_MAX, std::nullopt},
        {"x", UINT64_MAX, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_selector_number(c.text, c.max), c.value) << c.text;
}

TEST(WholeNumber, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(whole_number(12.5), "12");
    EXPECT_EQ(whole_number(13.5), "14");
    EXPECT_EQ(whole_number(94.99), "95");
    EXPECT_EQ(whole_number(0.0), "0");
}

}  // namespace
}  // namespace zolm::features
