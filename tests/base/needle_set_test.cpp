// Many needles in one pass: held to a plain search of each needle on generated texts over a small
// alphabet, where needles overlap, nest and repeat, some given by a start alone.

#include "base/needle_set.hpp"

#include <gtest/gtest.h>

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
        for (const auto& [needle, whole] : needles) {
            if (whole && !needle.empty() && needle.size() <= end &&
                text.substr(end - needle.size(), needle.size()) == needle) {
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

TEST(NeedleSet, NoNeedlesFindNothing) {
    const NeedleSet set({{""}, {"", false}});
    EXPECT_TRUE(set.empty());
    const auto scan = set.scan("anything", 3);
    EXPECT_TRUE(scan.occurrences.empty());
    EXPECT_EQ(scan.prefix_at_stop, 0u);
}

}  // namespace
}  // namespace zolm
