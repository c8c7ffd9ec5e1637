#pragma once
// What the benchmarks of a rule that reads a whole text share: texts made of one piece repeated,
// and the sizes each is read at (256 KiB, 1 MiB and 4 MiB), so that a cost that grows faster than
// the text shows as a falling rate.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "../../tests/support/repeated_text.hpp"

namespace zolm::bench {

using zolm::testing::repeated;

// A text of `shortest` to `longest` characters, each picked from `chars`.
inline std::string random_text(std::mt19937& random, std::string_view chars, std::size_t shortest,
                               std::size_t longest) {
    std::uniform_int_distribution<std::size_t> length(shortest, longest);
    std::uniform_int_distribution<std::size_t> pick(0, chars.size() - 1);
    std::string text(length(random), ' ');
    for (char& c : text)
        c = chars[pick(random)];
    return text;
}

// Runs a benchmark at each size, in milliseconds.
inline void text_sizes(benchmark::internal::Benchmark* b) {
    for (const std::int64_t size :
         {std::int64_t{1} << 18, std::int64_t{1} << 20, std::int64_t{1} << 22}) {
        b->Arg(size);
    }
    b->Unit(benchmark::kMillisecond);
}

}  // namespace zolm::bench
