#pragma once
// Finding a text however a JSON writer spelled it: a server that echoes a value into a JSON answer
// may escape any of its characters ("\u002B" or "\u002b" for "+", "\u0026" for "&", "\/" for "/",
// "\"" for a quote, a pair of "\uXXXX" for a character beyond the first plane).

#include <string>
#include <string_view>
#include <vector>

namespace zolm {

// Every occurrence of each needle in `text`, written plainly or with JSON string escapes,
// replaced by `replacement`; the needles are replaced one after the other, in the order given.
std::string replace_escaped_occurrences(std::string text, const std::vector<std::string>& needles,
                                        std::string_view replacement);

}  // namespace zolm
