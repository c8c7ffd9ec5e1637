// Many needles in one pass: held to a plain search of each needle on generated texts over a small
// alphabet, where needles overlap, nest and repeat, some given by a start alone.

#include "base/needle_set.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "../support/random_letters.hpp"
namespace zolm {
namespace {

// For each place a whole needle ends, the longest that ends there, searched needle by needle.
Spans plain_occurrences(std::string_view text, const std::vector<NeedleSet::Needle>& needles) {
    Spans found;
    for (std::size_t end = 1; end <= text.size(); ++end) {
        std::size_t longest = 0;
        for (const auto& [needle, whole, in_words] : needles) {
            if (!whole || needle.empty() || needle.size() > end ||
                text.substr(end - needle.size(), needle.size()) != needle) {
                continue;
            }
            const auto is_alnum = [](char c) {
                return std::isalnum(static_cast<unsigned char>(c));
            };
            const std::size_t start = end - needle.size();
            if (!in_words || ((start == 0 || !is_alnum(text[start - 1])) &&
                              (end == text.size() || !is_alnum(text[end])))) {
                longest = std::max(longest, needle.size());
            }
        }
        if (longest > 0) found.emplace_back(end - longest, end);
    }
    return found;
}

std::size_t plain_prefix_at_end(std::string_view text,
                                const std::vector<NeedleSet::Needle>& needles) {
    std::size_t longest = 0;
    for (const auto& needle : needles) {
        for (std::size_t n = 1; n <= std::min(needle.bytes.size(), text.size()); ++n) {
            if (text.substr(text.size() - n) == needle.bytes.substr(0, n)) {
                longest = std::max(longest, n);
            }
        }
    }
    return longest;
}

TEST(NeedleSet, FindsWhatASearchOfEachNeedleFinds) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> texts;
        const int count = 1 + round % 6;
        for (int i = 0; i < count; ++i)
            texts.push_back(testing::random_letters_up_to(random, 3, 5));
        // Every third a start alone.
        std::vector<NeedleSet::Needle> needles;
        for (std::size_t i = 0; i < texts.size(); ++i)
            needles.push_back({texts[i], (round + i) % 3 != 0});
        const std::string text = testing::random_letters_up_to(random, 3, 40);
        const NeedleSet set(needles);
        const std::size_t stop = text.size() - text.size() / (1 + round % 3);
        const auto scan = set.scan(text, stop);
        ASSERT_EQ(scan.occurrences, plain_occurrences(text, needles))
            << "text " << text << ", round " << round;
        ASSERT_EQ(scan.prefix_at_stop, plain_prefix_at_end(text.substr(0, stop), needles))
            << "text " << text << ", stop " << stop << ", round " << round;
    }
}

// Needles found only as whole words beside needles found anywhere, over "a", "b" and "-": a word
// needle stands where no letter or digit stands right before or after it, and a shorter one is
// found where a longer one that ends at the same place is not a word.
TEST(NeedleSet, WordNeedlesAreFoundOnlyAsWords) {
    std::mt19937 random(23);
    const auto dashed = [](std::string text) {
        for (char& c : text)
            c = c == 'c' ? '-' : c;
        return text;
    };
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> texts;
        for (int i = 0; i < 1 + round % 5; ++i)
            texts.push_back(dashed(testing::random_letters_up_to(random, 3, 5)));
        std::vector<NeedleSet::Needle> needles;
        for (std::size_t i = 0; i < texts.size(); ++i)
            needles.push_back({texts[i], true, (round + i) % 2 == 0});
        const std::string text = dashed(testing::random_letters_up_to(random, 3, 40));
        const auto scan = NeedleSet(needles).scan(text, text.size());
        ASSERT_EQ(scan.occurrences, plain_occurrences(text, needles))
            << "text " << text << ", round " << round;
    }
    const NeedleSet set({{"ops", true, true}, {"shops-x", true, false}});
    EXPECT_EQ(set.scan("shops ops ops1 (ops) shops-x", 0).occurrences,
              (Spans{{6, 9}, {16, 19}, {21, 28}}));
}

// Past the most nodes it may have, a set is left empty and says so; within them it finds what it
// was given. Needles that share their starts share their nodes.
TEST(NeedleSet, PastItsMostNodesASetFindsNothingAndSaysSo) {
    const std::vector<NeedleSet::Needle> shared = {{"abcd"}, {"abce"}, {"abcf"}};
    const NeedleSet within(shared, 7);  // the root, "a", "ab", "abc" and three last bytes
    EXPECT_FALSE(within.too_large());
    EXPECT_EQ(within.scan("xabcfx", 0).occurrences, (Spans{{1, 5}}));
    const NeedleSet past(shared, 6);
    EXPECT_TRUE(past.too_large());
    EXPECT_TRUE(past.empty());
    EXPECT_TRUE(past.scan("xabcfx", 0).occurrences.empty());
}

TEST(NeedleSet, NoNeedlesFindNothing) {
    const NeedleSet set({{""}, {"", false}});
    EXPECT_TRUE(set.empty());
    const auto scan = set.scan("anything", 3);
    EXPECT_TRUE(scan.occurrences.empty());
    EXPECT_EQ(scan.prefix_at_stop, 0u);
}

}  // namespace
}  // namespace zolm
