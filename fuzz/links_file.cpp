// The links file's lines on any text: splitting, checking and sorting them never crashes, and
// every line ends up usable or stale, never both or neither.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "graph/link_line.hpp"
#include "graph/links_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    std::set<std::string, std::less<>> known;
    for (const auto& line : lines) {
        if (const auto link = zolm::chain::split_link_line(line)) known.emplace(link->source);
    }
    const std::vector<std::string> known_list(known.begin(), known.end());
    (void)zolm::chain::validate_links(lines, known_list);
    const auto parts = zolm::chain::partition_link_lines(lines, known);
    if (parts.known_lines.size() + parts.stale_lines.size() != lines.size()) __builtin_trap();
    return 0;
}
