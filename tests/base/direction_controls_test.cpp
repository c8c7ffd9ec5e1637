// Direction controls in outside text become visible marks; everything else stays as it is.

#include "base/direction_controls.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zolm {
namespace {

TEST(DirectionControls, EachControlBecomesAMarkNamingIt) {
    const struct {
        std::string stored;
        std::string shown;
    } cases[] = {
        {"\u202Egnp.exe-process", "⟨U+202E⟩gnp.exe-process"},
        {"a\u202Ab\u202Bc\u202Cd\u202De", "a⟨U+202A⟩b⟨U+202B⟩c⟨U+202C⟩d⟨U+202D⟩e"},
        {"\u2066x\u2067y\u2068z\u2069", "⟨U+2066⟩x⟨U+2067⟩y⟨U+2068⟩z⟨U+2069⟩"},
        {"orders\u202E\u202E", "orders⟨U+202E⟩⟨U+202E⟩"},
        // Right-to-left letters, the implicit marks and the neighbours of the controls' range
        // reorder nothing beside them: they stay.
        {"שלום עולם", "שלום עולם"},
        {"مرحبا-orders", "مرحبا-orders"},
        {"a\u200Eb\u200Fc\u061Cd", "a\u200Eb\u200Fc\u061Cd"},
        {"\u2029\u202F\u2065\u206A—…", "\u2029\u202F\u2065\u206A—…"},
        {"", ""},
        {"plain", "plain"},
        // A lone lead byte or a cut sequence at the end is left as it was.
        {"end\xE2\x80", "end\xE2\x80"},
        {"\xE2", "\xE2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show_direction_controls(c.stored), c.shown) << c.stored;
}

}  // namespace
}  // namespace zolm
