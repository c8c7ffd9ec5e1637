/*
 * Joins string pieces and turns filesystem paths into UTF-8 text, keeping no state between calls.
 */
#include "graph/text.hpp"

#include "base/utf8.hpp"

#include <cstdint>
#include <type_traits>

namespace zolm::chain {

std::string concat(std::initializer_list<std::string_view> parts) {
    // A first pass adds up the sizes, so the appends below never have to grow the buffer.
    std::size_t size = 0;
    for (const auto part : parts) {
        size += part.size();
    }
    std::string out;
    out.reserve(size);
    for (const auto part : parts) {
        out.append(part);
    }
    return out;
}

std::string path_text(const std::filesystem::path& path) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        return to_utf8_lossy(path.native());
    } else {
        // Wide native paths: unpaired surrogates cannot be converted.
        try {
            const auto u8 = path.u8string();
            return std::string(u8.begin(), u8.end());
        } catch (const std::exception&) {
            // The whole path becomes this single U+FFFD, not just its bad part.
            return "\xEF\xBF\xBD";
        }
    }
}

}  // namespace zolm::chain
