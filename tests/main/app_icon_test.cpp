#include <gtest/gtest.h>

#include "main/app_icon.hpp"

namespace zolm::app {
namespace {

TEST(AppIcon, PixelsOfTheDrawing) {
    const auto pixels = draw_app_icon();
    ASSERT_EQ(pixels.size(), 16384u);
    auto at = [&](int x, int y) {
        const auto i = static_cast<std::size_t>((y * kIconSize + x) * 4);
        return std::array<int, 4>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    };
    const struct {
        int x, y;
        std::array<int, 4> rgba;
    } cases[] = {
        {0, 0, {0, 100, 200, 0}},        // gradient start, outside the disc
        {63, 63, {19, 119, 170, 0}},     // gradient end, outside the disc
        {32, 32, {10, 110, 185, 255}},   // inside, on no stroke
        {12, 11, {255, 255, 255, 255}},  // shield top, left corner
        {52, 12, {255, 255, 255, 255}},  // shield top, right corner
        {16, 30, {255, 255, 255, 255}},  // pulse baseline
        {32, 0, {5, 105, 192, 255}},     // top edge of the disc
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.rgba) << c.x << "," << c.y;
}

}  // namespace
}  // namespace zolm::app
