// Texts packed one after the other read back as they were added, empty ones too, and
// sorted_each_once keeps each text once, those that begin alike together.

#include "base/packed_texts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace zolm {
namespace {

std::vector<std::string> unpacked(const PackedTexts& texts) {
    return {texts.begin(), texts.end()};
}

TEST(PackedTexts, ReadsBackWhatWasAdded) {
    const PackedTexts texts{"ab", "", "c", "ab"};
    EXPECT_EQ(unpacked(texts), (std::vector<std::string>{"ab", "", "c", "ab"}));
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(PackedTexts(std::vector<std::string>{"ab", "", "c", "ab"}), texts);
    EXPECT_NE(PackedTexts({"a", "bc"}), PackedTexts({"ab", "c"})) << "the same bytes, other texts";
    EXPECT_TRUE(PackedTexts().empty());
}

TEST(PackedTexts, SortedEachOnceHoldsEachTextOnceThoseThatBeginAlikeTogether) {
    EXPECT_EQ(unpacked(PackedTexts{"b", "a", "b", "", "a", "", "ab"}.sorted_each_once()),
              (std::vector<std::string>{"", "a", "ab", "b"}));
    EXPECT_TRUE(PackedTexts().sorted_each_once().empty());

    // Texts alike in their first eight bytes and in their length, each three times, among others.
    PackedTexts many;
    std::set<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string text =
            (i % 2 == 0 ? "prefix-" : "prefix-long-") + std::to_string(i % 1500);
        expected.insert(text);
        for (int copy = 0; copy < 3; ++copy)
            many.add(text);
    }
    const auto sorted = unpacked(many.sorted_each_once());
    EXPECT_EQ(std::set<std::string>(sorted.begin(), sorted.end()), expected);
    EXPECT_EQ(sorted.size(), expected.size());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const std::string& a, const std::string& b) {
                                   return a.substr(0, 8) < b.substr(0, 8);
                               }));
}

}  // namespace
}  // namespace zolm
