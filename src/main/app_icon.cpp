/*
 * Paints the icon pixel by pixel from formulas. draw_app_icon asks on_emblem whether a pixel is
 * white and otherwise blends a blue gradient. The emblem's coordinates are fixed numbers around x
 * = 32, so they do not follow a change of kIconSize.
 */
#include "main/app_icon.hpp"

#include <algorithm>
#include <cmath>

namespace zolm::app {

namespace {

// Clamps before the cast, because converting an out-of-range float is undefined; the fraction is
// dropped, so 19.69 becomes 19.
std::uint8_t channel(float value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// Height of the pulse line at t (0 at its left end, 1 at its right), in pixels from the top.
float pulse_height(float t) {
    if (t < 0.3f) return 30.72f;
    // Climbs from 30.72 to 21.12 at t = 0.4; the next pieces drop to 38.4 at 0.5 and return to
    // 30.72 at 0.58, so the line has no breaks.
    if (t < 0.4f) return ((t - 0.3f) / -0.1f) * 9.6f + 30.72f;
    if (t < 0.5f) {
        const float s = (t - 0.4f) / 0.1f;
        return s * 7.68f + ((1.0f - s) * -9.6f + 30.72f);
    }
    if (t < 0.58f) return ((t - 0.5f) / -0.08f + 1.0f) * 7.68f + 30.72f;
    return 30.72f;
}

bool on_emblem(int x, int y) {
    const float d = std::fabs(static_cast<float>(x) - 32.0f);
    const float fy = static_cast<float>(y);
    if ((y == 11 || y == 12) && d < 20.48f) return true;              // shield top
    if (y >= 12 && y <= 35 && d > 17.92f && d < 20.48f) return true;  // shield sides
    if (y >= 36 && y <= 52) {                                         // shield point
        // Half the width at this row: about 19.5 at y = 36 and 1.75 at y = 51; at y = 52 it is
        // 0.57, too narrow to draw.
        const float w = ((fy - 35.2f) / -17.28f + 1.0f) * 20.48f;
        if (w > 1.28f && d < w && d > w - 2.56f) return true;
    }
    if (y >= 20 && y <= 42 && x >= 16 && x <= 48) {  // pulse line
        const float t = (static_cast<float>(x) - 15.36f) / 33.28f;
        if (std::fabs(fy - pulse_height(t)) < 1.6f) return true;
    }
    return false;
}

}  // namespace

std::vector<std::uint8_t> draw_app_icon() {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(kIconSize * kIconSize * 4);
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const float g = static_cast<float>(x + y) * 0.0078125f;
            const float dx = static_cast<float>(x) - 32.0f + 0.5f;
            const float dy = static_cast<float>(y) - 32.0f + 0.5f;
            // Measured from the centre between pixels 31 and 32; the corners turn transparent but
            // keep their colour bytes.
            const std::uint8_t alpha = dx * dx + dy * dy <= 1024.0f ? 255 : 0;
            if (on_emblem(x, y)) {
                pixels.insert(pixels.end(), {255, 255, 255, alpha});
            } else {
                pixels.insert(pixels.end(), {channel(20.0f * g), channel(20.0f * g + 100.0f),
                                             channel(200.0f - 30.0f * g), alpha});
            }
        }
    }
    return pixels;
}

}  // namespace zolm::app
