// Service Bus connection strings and the tokens made from them, on any text: a parsed string
// always has a host and a key, and a token can be made from any.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/azure/service_bus_admin.hpp"
#include "services/azure/service_bus_rest.hpp"
#include "services/azure/service_bus_sas.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)zolm::azure::entity_address_path(text);
    const auto connection = zolm::azure::parse_sb_connection_string(text);
    if (!connection) return 0;
    const auto& c = connection.value();
    if (c.host.empty() || c.key.empty()) __builtin_trap();
    const auto token =
        zolm::azure::make_sas_token(c.host, c.key_name, c.key, "queue-1", 1'700'000'000);
    if (!token.text.starts_with("SharedAccessSignature sr=")) __builtin_trap();
    return 0;
}
