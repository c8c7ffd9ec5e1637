#include "base/text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zolm {
namespace {

// The code point in UTF-8 (up to three bytes, all these tests need).
std::string utf8(char32_t code) {
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    if (code < 0x800) {
        return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    }
    return {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
}

// Every Unicode space is white space, read forwards and backwards, but not cut short, and its
// neighbours are not; nor is the tail of a character read backwards.
TEST(WhiteSpace, EveryUnicodeSpaceAndNoNeighbourOfOne) {
    const char32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                               0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                               0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                               0x2029, 0x202F, 0x205F, 0x3000};
    const char32_t others[] = {0x08,   0x0E,   0x21,   0x84,   0x86,   0x9F,   0xA1,   0xE9,
                               0x167F, 0x1681, 0x200B, 0x2027, 0x202A, 0x202E, 0x2030, 0x205E,
                               0x2060, 0x2026, 0x20AC, 0x2FFF, 0x3001, 0x3080, 0x0A80};
    for (const char32_t code : spaces) {
        const std::string text = "a" + utf8(code) + "b";
        const std::size_t size = text.size() - 2;
        EXPECT_EQ(white_space_size(text, 1), size) << std::hex << static_cast<unsigned>(code);
        EXPECT_EQ(white_space_size_before(text, 1 + size), size)
            << std::hex << static_cast<unsigned>(code);
        EXPECT_EQ(white_space_size(text.substr(0, size), 1), 0u)
            << std::hex << static_cast<unsigned>(code);
    }
    for (const char32_t code : others) {
        const std::string text = "a" + utf8(code);
        EXPECT_EQ(white_space_size(text, 1), 0u) << std::hex << static_cast<unsigned>(code);
        EXPECT_EQ(white_space_size_before(text, text.size()), 0u)
            << std::hex << static_cast<unsigned>(code);
    }
    EXPECT_EQ(white_space_size("ab", 2), 0u);
    EXPECT_EQ(white_space_size_before("", 0), 0u);
}

TEST(WhiteSpace, TrimPassesRunsOfBlanksOfAnyLength) {
    for (std::size_t pad = 0; pad <= 17; ++pad) {
        const std::string blanks(pad, ' ');
        EXPECT_EQ(trim(blanks), "") << pad;
        EXPECT_EQ(trim(blanks + "\xE2\x80\x83" + blanks + "x  y" + blanks + "\xC2\xA0\t" + blanks),
                  "x  y")
            << pad;
        EXPECT_EQ(trim("caf\xC3\xA9" + blanks), "caf\xC3\xA9") << pad;
        EXPECT_EQ(trim(blanks + "\xC2\xA0" + blanks), "") << pad;
    }
}

TEST(WhiteSpace, TrimAndSplitTakeUnicodeSpaces) {
    EXPECT_EQ(trim("\xC2\xA0 \xE2\x80\x83x y\xE3\x80\x80\t"), "x y");
    EXPECT_EQ(trim("\xC2\xA0\xC2\xA0"), "");
    EXPECT_EQ(trim("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(trim("x \xC2\xA0\ty"), "x \xC2\xA0\ty");
    const auto pieces = split_whitespace(
        "a\xC2\xA0"
        "b \xE2\x80\xA8"
        "c");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2], "c");
}

// A text is ASCII whatever its length and wherever a byte past ASCII stands in it: at each place
// of a text longer than two words of eight bytes, and in texts of every length up to that.
TEST(Ascii, EveryByteOfEveryLengthIsRead) {
    for (std::size_t size = 0; size <= 17; ++size) {
        const std::string text(size, 'a');
        EXPECT_TRUE(is_ascii_text(text)) << size;
        for (std::size_t at = 0; at < size; ++at) {
            std::string marked = text;
            marked[at] = '\x80';
            EXPECT_FALSE(is_ascii_text(marked)) << size << " " << at;
            marked[at] = '\xFF';
            EXPECT_FALSE(is_ascii_text(marked)) << size << " " << at;
        }
    }
}

}  // namespace
}  // namespace zolm
