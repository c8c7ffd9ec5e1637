#pragma once
// Character references as HTML and XML encoders write them: decimal ("&#43;"), hexadecimal with
// either case of the "x" and of the digits, leading zeros or not ("&#x2B;", "&#X002b;"), and
// named ("&amp;", "&lt;", "&quot;", "&apos;", "&nbsp;", "&eacute;", "&euro;", "&hellip;": HTML 4's
// names, "&apos;" with them), each closed by its ";".

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace zolm {

// The character the reference at `at` stands for and how many bytes it takes; none where no
// reference starts (a reference to no character, a surrogate or past U+10FFFF, is none).
std::optional<std::pair<char32_t, std::size_t>> character_reference_at(std::string_view text,
                                                                       std::size_t at);

// Where a reference that the text's end cut short starts ("&", "&#", "&#x2", "&#4", "&am",
// "&amp" without its ";"); text.size() when the text ends in none.
std::size_t cut_reference_start(std::string_view text);

}  // namespace zolm
