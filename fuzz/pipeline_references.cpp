// The pipeline scan's search for variable references on any file text: it never crashes, and
// every name it finds is a non-empty part of the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "services/pipeline_scan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unordered_set<std::string> names;
    zolm::services::collect_pipeline_references(text, names);
    for (const auto& name : names) {
        if (name.empty() || text.find(name) == std::string_view::npos) __builtin_trap();
    }
    return 0;
}
