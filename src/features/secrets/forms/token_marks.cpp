#include "features/secrets/forms/token_marks.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

// A mark and the fewest characters an issuer's token has after it.
struct Mark {
    std::string_view text;
    std::size_t shortest_rest;
};

constexpr Mark kMarks[] = {
    {"ghp_", 30},        {"gho_", 30},   {"ghu_", 30},  {"ghs_", 30},     {"ghr_", 30},
    {"github_pat_", 40}, {"glpat-", 20}, {"xoxa-", 20}, {"xoxb-", 20},    {"xoxp-", 20},
    {"xoxr-", 20},       {"SG.", 40},    {"AIza", 30},  {"sk_live_", 20}, {"rk_live_", 20},
    {"hf_", 30},         {"AKIA", 16},   {"npm_", 30},  {"pypi-", 50},
};

// Entra ID's client secrets: "Q~" after three or four letters and digits, and 30 characters or
// more after it.
constexpr std::string_view kEntraMark = "Q~";
constexpr std::size_t kEntraRest = 30;

// The marks that start with each byte (bit k: the k-th mark): most words start with none, and are
// let go at once.
constexpr auto kMarksByFirstByte = [] {
    std::array<std::uint32_t, 256> marks{};
    for (std::size_t k = 0; k < std::size(kMarks); ++k)
        marks[static_cast<unsigned char>(kMarks[k].text.front())] |= std::uint32_t{1} << k;
    return marks;
}();
static_assert(std::size(kMarks) <= 32, "a mark's bit is one of 32");

}  // namespace

std::size_t marked_token_size(std::string_view text) {
    for (std::uint32_t marks =
             text.empty() ? 0 : kMarksByFirstByte[static_cast<unsigned char>(text.front())];
         marks != 0; marks &= marks - 1) {
        const Mark& mark = kMarks[std::countr_zero(marks)];
        if (!text.starts_with(mark.text)) continue;
        std::size_t size = text.size();
        while (size > mark.text.size() && text[size - 1] == '.')
            --size;
        if (size - mark.text.size() >= mark.shortest_rest) return size;
    }
    for (const std::size_t at : {std::size_t{3}, std::size_t{4}}) {
        if (text.size() > at + kEntraMark.size() && text[at] == kEntraMark[0] &&
            text[at + 1] == kEntraMark[1] && text.size() - at - kEntraMark.size() >= kEntraRest &&
            std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at),
                        is_letter_or_digit)) {
            return text.size();
        }
    }
    return 0;
}

}  // namespace zolm::features::secret_forms
