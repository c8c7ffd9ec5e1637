#pragma once
// The short time and duration labels of the chain views. (A run's duration in seconds is
// services::run_duration_secs.)

#include <cstdint>
#include <string>
#include <string_view>

namespace zolm::features {

// The age of an Azure time stamp: "just now" (also for the future), "{}m ago", "{}h ago",
// "{}d ago", from seven days on the date as "%b %d" in the stamp's own offset; "—" for an empty
// text. The stamp is RFC 3339 or an RFC 1123 date (as the broker writes a message's enqueue
// time). One that reads as neither shows its time part when its first "T" follows a digit: after
// that "T", up to the next "T" and before the first "."; otherwise, or when that part is empty,
// the text unchanged. `now_utc_secs`: the present in Unix seconds.
std::string relative_time_label(std::string_view text, std::int64_t now_utc_secs);
std::string relative_time_label(std::string_view text);

// "350ms" below one second, "12.3s" below a minute, "2.5m" below an hour, else "1.2h"; the shown
// number rounded to nearest (ties to even). A negative value shows as negative milliseconds; a
// value that is not a number falls to hours.
std::string duration_label(double seconds);

}  // namespace zolm::features
