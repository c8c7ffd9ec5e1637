// A text replaced wherever it stands in another, plainly or spelled as a server may write it
// again (JSON escapes, percent-encoded, form-encoded, character references): the spellings
// servers write, the cases that must stay as they are, where a text cut short may end inside one,
// and a large answer that repeats a short secret.

#include "base/escaped_occurrences.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../support/random_letters.hpp"
#include "base/needle_set.hpp"

namespace zolm {
namespace {

std::string replaced(std::string text, const std::vector<std::string>& needles,
                     std::string_view replacement) {
    replace_spans(text, escaped_occurrence_spans(text, needles), replacement);
    return text;
}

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
        // Written out again by an HTML or XML encoder: character references, each with its ";".
        {"a decimal reference, as Go's templates write \"+\"", "k=a&#43;b", {"a+b"}, "k=#"},
        {"hexadecimal references, as ASP.NET Core's encoder writes \"+\" and \"=\"",
         "ab&#x2B;cd&#x3D;&#x3D;",
         {"ab+cd=="},
         "#"},
        {"either case of the x and of the digits, leading zeros or not",
         "a&#X2b;b a&#x002B;b a&#00043;b",
         {"a+b"},
         "# # #"},
        {"named references, as an XML error writes them",
         "<detail>P&amp;ss&lt;w0rd&gt;&apos;x &quot;</detail>",
         {"P&ss<w0rd>'x \""},
         "<detail>#</detail>"},
        {"HTML's Latin-1 names and the few others encoders write",
         "caf&eacute;&nbsp;&euro;5&hellip;",
         {"caf\u00E9\u00A0\u20AC5\u2026"},
         "#"},
        {"a reference to a character beyond the first plane",
         "x&#x1F600;y &#128512;",
         {"\U0001F600"},
         "x#y #"},
        {"an \"&\" that starts no reference, and references to no character",
         "R&D &unknown; &AMP; a&#x2Bb a&#xD800;b a&#1114112;b a&#;b",
         {"R&D", "a+b"},
         "# &unknown; &AMP; a&#x2Bb a&#xD800;b a&#1114112;b a&#;b"},
        {"references in a JSON string",
         R"("P\u0026amp;ss a\/b&#x2B;c")",
         {"P&ss", "a/b+c"},
         R"("# #")"},
        {"references beside escapes of other kinds",
         "k%2Bey k&#x2B;ey k\\u002Bey k+ey",
         {"k+ey"},
         "# # # #"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(replaced(c.text, c.needles, c.replacement), c.expected);
    }
}

// Where a text cut short ends inside a needle: the longest end of it, in any reading, that begins
// one, with an escape, a percent escape or a character reference cut short at the very end.
TEST(EscapedOccurrences, ACutEndBeginsTheStretchThatMayHoldANeedle) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> needles;
        std::size_t cut_start;
    } cases[] = {
        {"as written, one character of it", "id=k", {"key"}, 3},
        {"none", "id=x", {"key"}, 4},
        {"a hexadecimal reference cut short", "code=K&#x2", {"K+ey"}, 5},
        {"a decimal one", "code=K&#4", {"K+ey"}, 5},
        {"a hexadecimal one before its digits", "code=K&#X", {"K+ey"}, 5},
        {"a named one cut short", "user=P&am", {"P&ss"}, 5},
        {"a named one without its \";\"", "user=P&amp", {"P&ss"}, 5},
        {"a lone \"&\"", "user=P&", {"P<ss"}, 5},
        {"a reference before the one cut short", "P&amp;s&#x2", {"P&s+q"}, 0},
        {"a reference cut short goes whatever the needles", "ab&#x2", {"zz"}, 2},
        {"an \"&\" and letters that begin no name", "ab&Q", {"zz"}, 4},
        {"an \"&#\" and no digits", "ab&#z", {"yy"}, 5},
        {"a whole reference", "ab&amp;", {"zz"}, 7},
        {"a needle far longer than the text", "id=abc", {"abcdefghijklmnopqrstuvwxyz"}, 3},
        {"its start spelled with a reference", "id=a&#x2B;b", {"a+bcdefghijklmnopqrstuvwxyz"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PackedTexts needles(c.needles);
        EXPECT_EQ(SpelledNeedles(needles).find(c.text).cut_start, c.cut_start);
    }
}

// Looking only for what a text can hold of each needle finds what the whole needles find: texts
// over a few letters, which have no other reading, and needles taken from them (some running past
// their end, some far longer than they are) or made up.
TEST(EscapedOccurrences, FindsWhatTheWholeNeedlesFind) {
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        const std::size_t letters = 2 + round % 7;
        const std::string text = testing::random_letters_up_to(random, letters, 300);
        std::vector<std::string> needles;
        std::uniform_int_distribution<std::size_t> length(1, 12);
        for (int i = 0; i < 30; ++i) {
            std::string needle;
            if (i % 2 == 0 && !text.empty()) {
                const std::size_t from =
                    std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
                needle = text.substr(from, length(random));
            }
            needle +=
                testing::random_letters(random, letters, i % 5 == 0 ? 400 : length(random) / 3);
            needles.push_back(needle);
        }
        std::vector<NeedleSet::Needle> whole(needles.begin(), needles.end());
        const auto expected = NeedleSet(whole).scan(text, text.size());
        const PackedTexts packed(needles);
        const auto found = SpelledNeedles(packed).find(text);
        ASSERT_EQ(found.spans, merged_spans(expected.occurrences)) << "text " << text;
        ASSERT_EQ(found.cut_start, text.size() - expected.prefix_at_stop) << "text " << text;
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
    const std::string masked = replaced(text, {"k1"}, "**");
    ASSERT_EQ(masked.size(), expected.size());
    EXPECT_TRUE(masked == expected)
        << "first difference at byte "
        << std::mismatch(masked.begin(), masked.end(), expected.begin()).first - masked.begin();
}

}  // namespace
}  // namespace zolm
