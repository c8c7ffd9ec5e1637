#pragma once
// RFC 3339 date-times as Azure writes them ("2024-05-01T10:20:30.1234567Z", or with a numeric
// offset), and RFC 1123 dates as HTTP and the Service Bus broker write them ("Mon, 14 Dec 2026
// 16:02:00 GMT"): the instant, and the offset the text was written in.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zolm::services {

struct Rfc3339Time {
    std::int64_t utc_secs = 0;     // whole seconds since 1970, UTC
    std::int64_t nanos = 0;        // past them, 0 to 999,999,999
    std::int32_t offset_secs = 0;  // the text's offset east of UTC ("Z": 0)

    bool operator==(const Rfc3339Time&) const = default;
};

// "YYYY-MM-DD" "T"|"t"|" " "hh:mm:ss" [".fraction"] ("Z"|"z" | "+hh:mm" | "-hh:mm"), with a
// date and time that exist (second 60, a leap second, counts on into the next minute); none for
// anything else. Azure's fixed-width form is read by position first.
std::optional<Rfc3339Time> parse_rfc3339(std::string_view text);

// [day name ","] day month year "hh:mm"[":ss"] zone, separated by blanks: a day of one or two
// digits, an English three-letter month ("Jan"), a four-digit year, and the zone "GMT", "UT",
// "UTC" or "+hhmm" / "-hhmm". The day name is not checked against the date. None for anything
// else, including a date or time that does not exist.
std::optional<Rfc3339Time> parse_rfc1123(std::string_view text);

}  // namespace zolm::services
