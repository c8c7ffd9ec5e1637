// The workflow-definition scan on any JSON value.

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "graph/workflow_scan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value =
        nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return 0;
    const auto summary = zolm::chain::parse_workflow("workflow", value);
    for (const auto& endpoint : summary.triggers)
        (void)zolm::chain::format_endpoint(endpoint);
    for (const auto& endpoint : summary.sends)
        (void)zolm::chain::format_endpoint(endpoint);
    return 0;
}
