#include "base/text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace zolm {
namespace {

// White space is ASCII's and Unicode's alike, one, two or three bytes long, read forwards and
// backwards; a character's last bytes are never taken for one.
TEST(WhiteSpace, AsciiAndUnicodeSpacesOfEverySize) {
    const struct {
        std::string_view text;
        std::size_t at;
        std::size_t size;
    } cases[] = {
        {"a b", 1, 1},
        {"a\tb", 1, 1},
        {"a\r\nb", 1, 1},
        {"a\xC2\xA0"
         "b",
         1, 2},
        {"a\xE2\x80\x83"
         "b",
         1, 3},
        {"a\xE3\x80\x80"
         "b",
         1, 3},
        {"a\xC3\xA9"
         "b",
         1, 0},
        {"a\xE2\x80\xA6"
         "b",
         1, 0},
        {"ab", 1, 0},
        {"ab", 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(white_space_size(c.text, c.at), c.size) << c.text;
        EXPECT_EQ(white_space_size_before(c.text, c.at + c.size), c.size) << c.text;
    }
    // The tails of "é" and "…" are not spaces read backwards.
    EXPECT_EQ(white_space_size_before("\xC3\xA9", 2), 0u);
    EXPECT_EQ(white_space_size_before("\xE2\x80\xA6", 3), 0u);
}

TEST(WhiteSpace, TrimAndSplitTakeUnicodeSpaces) {
    EXPECT_EQ(trim("\xC2\xA0 \xE2\x80\x83x y\xE3\x80\x80\t"), "x y");
    EXPECT_EQ(trim("\xC2\xA0\xC2\xA0"), "");
    EXPECT_EQ(trim("caf\xC3\xA9"), "caf\xC3\xA9");
    const auto pieces = split_whitespace(
        "a\xC2\xA0"
        "b \xE2\x80\xA8"
        "c");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2], "c");
}

}  // namespace
}  // namespace zolm
