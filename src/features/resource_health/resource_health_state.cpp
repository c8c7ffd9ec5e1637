/*
 * Maps raw Azure values to badges and labels and computes the poll's next back-off, in functions
 * that depend on their arguments alone.
 */
#include "features/resource_health/resource_health_state.hpp"

#include <algorithm>

#include "base/time_text.hpp"

namespace zolm::features {

namespace {

constexpr const char* kActive = "badge-active";
constexpr const char* kMuted = "badge-disabled";
constexpr const char* kNoData = "no-data";
constexpr const char* kBad = "count-errors has-errors";

}  // namespace

Badge state_badge(std::string_view state) {
    if (state.empty() || state == "Unknown") return {"Unknown", kNoData};
    if (state == "Active" || state == "Running" || state == "Enabled" || state == "Succeeded") {
        return {std::string(state), kActive};
    }
    if (state == "Paused" || state == "Stopped" || state == "Disabled") {
        return {std::string(state), kMuted};
    }
    // A state outside the lists is styled as an error, so "Failed" stands out, while an unlisted
    // availability below stays neutral.
    return {std::string(state), kBad};
}

Badge health_badge(std::string_view availability) {
    if (availability.empty() || availability == "Unknown") return {"Unknown", kNoData};
    if (availability == "Available") return {"Up", kActive};
    if (availability == "Degraded") return {"Degraded", kBad};
    if (availability == "Unavailable") return {"Down", kBad};
    return {std::string(availability), kNoData};
}

// Repeated throttling from 0 gives 45, 90, 180, then 300, since 360 is over the cap, and stays
// there.
std::uint64_t next_backoff(std::uint64_t backoff, bool throttled) {
    if (!throttled) return backoff;
    if (backoff == 0) return kResourcePollSeconds;
    return std::min(backoff * 2, kResourceMaxBackoffSeconds);
}

std::string updated_age_text(std::uint64_t now, std::uint64_t fetched_at) {
    // Both times are unsigned, so a fetch time ahead of `now` would wrap to a huge age without
    // this test.
    const std::uint64_t age = now > fetched_at ? now - fetched_at : 0;
    return "Updated " + age_count(static_cast<std::int64_t>(age), AgeUnit::Minute) + " ago";
}

std::string short_resource_type(std::string_view type) {
    // "Microsoft.Sql/servers/databases" gives "databases"; a type without a slash is returned
    // whole.
    const auto slash = type.rfind('/');
    return std::string(slash == std::string_view::npos ? type : type.substr(slash + 1));
}

}  // namespace zolm::features
