// The classifier of az error texts on any text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/azure/azure_errors.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)zolm::azure::classify_auth_error(text);
    (void)zolm::azure::is_throttled(text);
    (void)zolm::azure::is_gateway_error(text);
    if (const auto message = zolm::azure::extract_error_message(text)) {
        if (message->size() > text.size()) __builtin_trap();
    }
    return 0;
}
