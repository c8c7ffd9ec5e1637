#pragma once
// The resource health view's state as plain values: badges, the freshness label and the poll's
// back-off while Azure throttles.

#include <cstdint>
#include <string>
#include <string_view>

namespace zolm::features {

// The poll's interval without back-off, and the longest back-off.
inline constexpr std::uint64_t kResourcePollSeconds = 45;
inline constexpr std::uint64_t kResourceMaxBackoffSeconds = 300;

struct Badge {
    std::string text;
    std::string cls;

    bool operator==(const Badge&) const = default;
};

// The resource's state ("Running", "Stopped", ...) as a badge; exact, case-sensitive.
Badge state_badge(std::string_view state);
// Its Resource Health availability ("Available", "Degraded", ...) as a badge.
Badge health_badge(std::string_view availability);

// The back-off after a failed refresh: 45, then doubled up to 300 while throttled; unchanged for
// any other failure.
std::uint64_t next_backoff(std::uint64_t backoff, bool throttled);

// "Updated 12s ago" below a minute, else "Updated 3m ago"; a clock behind the fetch gives 0s.
std::string updated_age_text(std::uint64_t now, std::uint64_t fetched_at);

// The part of "Microsoft.Web/sites" after its last "/".
std::string short_resource_type(std::string_view type);

}  // namespace zolm::features
