#pragma once
// Long texts of one piece over and over, for the tests and benchmarks that hold a reader to the
// time of a text's length.

#include <cstddef>
#include <string>
#include <string_view>

namespace zolm::testing {

// `piece` repeated until the text is at least `size` bytes long.
inline std::string repeated(std::string_view piece, std::size_t size) {
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

}  // namespace zolm::testing
