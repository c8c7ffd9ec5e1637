// The strict record reader on any bytes: it never crashes, and whatever it accepts it writes back
// in a form that reads as the same record.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/activity_log.hpp"
#include "records/az_config.hpp"
#include "records/chain_health.hpp"
#include "records/event_grid.hpp"

namespace {

using namespace zolm::records;

template <class T>
void round_trip(std::string_view text) {
    auto first = read_json<T>(text);
    if (!first) return;
    for (const auto style : {JsonStyle::Pretty, JsonStyle::Compact}) {
        auto again = read_json<T>(write_json(first.value(), style));
        if (!again || !(again.value() == first.value())) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    round_trip<HistorySnapshot>(text);
    round_trip<HealthSnapshot>(text);
    round_trip<std::vector<AzConfig>>(text);
    round_trip<ActivityEvent>(text);
    (void)deserialize_eg_cache(text);
    (void)parse_activity_lines(text);
    return 0;
}
