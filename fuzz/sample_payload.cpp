// The trigger panel's sample payload on any workflow definition text: it never crashes, and it is
// always JSON text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "features/api_test/sample_payload.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto sample = zolm::features::sample_payload_from_definition(text);
    if (nlohmann::json::parse(sample, nullptr, false).is_discarded()) __builtin_trap();
    return 0;
}
