// A text replaced wherever it stands in another, plainly or spelled as a server may write it
// again (JSON escapes, percent-encoded, form-encoded): the spellings servers write, the cases that must stay as they are, and a large answer that repeats a
// short secret.

#include "base/escaped_occurrences.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zolm {
namespace {

TEST(EscapedOccurrences, PlainAndEscapedSpellingsAreReplaced) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> needles;
        std::string expected;
        std::string replacement = "#";
    } cases[] = {
        {"plainly, wherever it stands", "key=a-key-b-key", {"key"}, "#=a-#-b-#"},
        {"side by side", "keykey", {"key"}, "##"},
        {"overlapping occurrences of one needle: what they cover together", "aaa", {"aa"}, "#"},
        {"nowhere", "nothing here", {"key"}, "nothing here"},
        {"an empty needle is no needle", "ab", {"", "b"}, "a#"},
        {"a replacement that holds the needle is not searched again",
         "k-k",
         {"k"},
         "<k>-<k>",
         "<k>"},
        {"a needle inside another, in either order", "abc b", {"b", "abc"}, "# #"},
        {"needles that overlap: what they cover together", "xABy AB By", {"By", "AB"}, "x# # #"},
        {"overlapping with an escaped one", "xA\\u0042y", {"AB", "By"}, "x#"},
        {"a letter as \\u", "k\\u0065y \\u006B\\u0065\\u0079", {"key"}, "# #"},
        {"lower- and upper-case hex", "1\\u002b2 1\\u002B2", {"1+2"}, "# #"},
        {"short escapes", R"(a\/b q\"u t\\u)", {"a/b", "q\"u", "t\\u"}, "# # #"},
        {"plain and escaped in one text", "key k\\u0065y", {"key"}, "# #"},
        {"a pair for a character beyond the first plane",
         "x\\uD83D\\uDE00y",
         {"\xF0\x9F\x98\x80"},
         "x#y"},
        {"half a pair stands for nothing", "\\uD83Dx", {"x"}, "\\uD83D#"},
        {"an escaped backslash starts no escape", "\\\\u006bey", {"key"}, "\\\\u006bey"},
        {"not an escape: too few hex digits", "\\u06bkey", {"key"}, "\\u06b#"},
        // U+2000 is E2 80 80: two occurrences of one byte inside one escape, replaced as one.
        {"two occurrences inside one escape", "a\\u2000b", {"\x80"}, "a#b"},
        {"an occurrence across an escape and plain bytes", "\\u0041BC-ABC", {"ABC"}, "#-#"},
        // Written out again as a query: percent-encoded with either case of hex digits, whatever
        // characters the server chose to encode, "+" for a blank.
        {"percent-encoded", "code=RawKEYabc%2Fdef%3D%3D", {"RawKEYabc/def=="}, "code=#"},
        {"small hex digits, every character encoded", "%4b%2b%65", {"K+e"}, "#"},
        {"form-encoded", "q=two+words&x", {"two words"}, "q=#&x"},
        {"a \"+\" that stands for itself", "k+ey", {"k+ey"}, "#"},
        {"JSON-escaped after percent-encoding", "\\u0025\\u0032F\\u0025\\u0032f", {"//"}, "#"},
        {"a \"%\" that starts no escape", "100%-k%", {"k%"}, "100%-#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(replace_escaped_occurrences(c.text, c.needles, c.replacement), c.expected);
    }
}

// A short secret that a large answer repeats everywhere, plainly and with escapes: every one is
// masked and nothing else changes.
TEST(EscapedOccurrences, AMebibyteOfAShortSecretIsMaskedWhole) {
    const std::string unit = "k1,k\\u0031;x";
    const std::string masked_unit = "**,**;x";
    std::string text;
    std::string expected;
    while (text.size() < (std::size_t{1} << 20)) {
        text += unit;
        expected += masked_unit;
    }
    const std::string masked = replace_escaped_occurrences(text, {"k1"}, "**");
    ASSERT_EQ(masked.size(), expected.size());
    EXPECT_TRUE(masked == expected)
        << "first difference at byte "
        << std::mismatch(masked.begin(), masked.end(), expected.begin()).first - masked.begin();
}

}  // namespace
}  // namespace zolm
