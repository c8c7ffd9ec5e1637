// How much of a needle some texts could hold: never less than the start of it that one of them
// holds, and no more than the first piece found nowhere or the longest text allows.

#include "base/text_pieces.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../support/random_letters.hpp"
namespace zolm {
namespace {

TEST(TextPieces, StopsAtThePieceFoundNowhere) {
    TextPieces pieces(64);
    for (const std::string_view text : {"abcdef", "cdxyzxyz", ""})
        pieces.add(text);
    const struct {
        const char* needle;
        std::size_t start;
    } cases[] = {
        {"q", 0},     {"aq", 1},     {"bq", 1},     {"abq", 2},        {"bcdq", 3},
        {"abcdq", 4}, {"abcdef", 6}, {"cdxyzx", 6}, {"zxyzxyzxyz", 8},  // every four bytes stand in the texts: as long as the longest
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needle);
        EXPECT_EQ(pieces.longest_possible_start(c.needle), c.start);
    }
}

TEST(TextPieces, NeverCutsOffAStartThatATextHolds) {
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> texts;
        std::size_t bytes = 0;
        std::size_t longest = 0;
        for (int i = 0; i < 1 + round % 4; ++i) {
            texts.push_back(testing::random_letters_up_to(random, 6, 60));
            bytes += texts.back().size();
            longest = std::max(longest, texts.back().size());
        }
        TextPieces pieces(bytes);
        for (const auto& text : texts)
            pieces.add(text);
        for (int i = 0; i < 20; ++i) {
            const std::string needle = testing::random_letters_up_to(random, 6, 80);
            std::size_t held = 0;
            for (const auto& text : texts) {
                for (std::size_t n = held + 1; n <= needle.size(); ++n) {
                    if (text.find(needle.substr(0, n)) != std::string::npos) held = n;
                }
            }
            const std::size_t start = pieces.longest_possible_start(needle);
            ASSERT_GE(start, held) << needle;
            ASSERT_LE(start, std::min(longest, needle.size())) << needle;
        }
    }
}

}  // namespace
}  // namespace zolm
