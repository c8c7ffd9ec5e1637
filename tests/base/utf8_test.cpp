#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zolm {
namespace {

// "aé€😀": one, two, three and four bytes.
constexpr std::string_view kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

TEST(Utf8Cuts, CharacterCountsNeverSplitACharacter) {
    const struct {
        std::size_t characters;
        std::size_t prefix_bytes;
        std::size_t suffix_start;
    } cases[] = {
        {0, 0, 10}, {1, 1, 6}, {2, 3, 3}, {3, 6, 1}, {4, 10, 0}, {9, 10, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_prefix_bytes(kMixed, c.characters), c.prefix_bytes) << c.characters;
        EXPECT_EQ(utf8_suffix_start(kMixed, c.characters), c.suffix_start) << c.characters;
    }
    EXPECT_EQ(utf8_prefix_bytes("", 3), 0u);
    EXPECT_EQ(utf8_suffix_start("", 3), 0u);
}

TEST(Utf8Cuts, BytePrefixesStepBackToACharacterStart) {
    const struct {
        std::size_t limit;
        std::string_view cut;
    } cases[] = {
        {0, ""},
        {1, "a"},
        {2, "a"},  // inside é
        {3, "a\xC3\xA9"},
        {5, "a\xC3\xA9"},  // inside €
        {9, "a\xC3\xA9\xE2\x82\xAC"},
        {10, kMixed},
        {50, kMixed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_prefix(kMixed, c.limit), c.cut) << c.limit;
        EXPECT_EQ(is_character_start(kMixed, c.limit), c.limit >= 10 || c.cut.size() == c.limit)
            << c.limit;
    }
}

TEST(Utf8Cuts, LossyPrefixMarksACutCharacterOnce) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string_view bytes;
        std::size_t limit;
        std::string text;
    } cases[] = {
        {kMixed, 10, std::string(kMixed)},
        {kMixed, 8, "a\xC3\xA9\xE2\x82\xAC" + replacement},  // 😀 cut after two of its bytes
        {kMixed, 4, "a\xC3\xA9" + replacement},              // € cut after one byte
        {kMixed, 3, "a\xC3\xA9"},
        {"ab\xFF\xFE", 3, "ab" + replacement},  // an invalid byte, not a cut character
        {"ab\x80\x80\x80\x80", 5, "ab" + replacement + replacement + replacement},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_utf8_lossy_prefix(c.bytes, c.limit), c.text) << c.limit;
}

// A text's characters as Latin-1 writes them, one byte each, and back; none past U+00FF or for
// bytes that are no UTF-8.
TEST(Latin1, UpToU00FFACharacterIsOneByte) {
    EXPECT_EQ(utf8_as_latin1("p\xC3\xA4ssw\xC3\xB6rt!9\xC2\xA0\xC3\xBF"),
              "p\xE4ssw\xF6rt!9\xA0\xFF");
    EXPECT_EQ(latin1_as_utf8(*utf8_as_latin1("Gr\xC3\xBC\xC3\x9F"
                                             "e")),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    EXPECT_EQ(utf8_as_latin1("plain"), "plain");
    EXPECT_EQ(utf8_as_latin1("\xE2\x82\xAC"), std::nullopt) << "U+20AC";
    EXPECT_EQ(utf8_as_latin1("p\xE4ss"), std::nullopt) << "no UTF-8";
}

}  // namespace
}  // namespace zolm
