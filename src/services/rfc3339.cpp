/*
 * Turns date-time text into whole UTC seconds, nanoseconds and the offset it was written in, or
 * into no value when the text breaks the grammar or names a time that does not exist. The RFC 3339
 * parser first tries a fixed-position reading of one 28-character form and falls back to a cursor
 * that consumes the text piece by piece; the RFC 1123 parser uses the cursor alone. Both check
 * that the cursor reached the end, then check the ranges, and only then compute the epoch seconds,
 * because that arithmetic rejects nothing itself. The written offset is subtracted to reach UTC.
 */
#include "services/rfc3339.hpp"

#include <chrono>

#include "base/time_text.hpp"

namespace zolm::services {

namespace {

constexpr std::int64_t kNanosPerSec = 1'000'000'000;

// A forward-only cursor over the text. A failed digits, take, take_any or name leaves the position
// where it was, so a caller can try an alternative; offset may fail after consuming its sign or
// hours, so its callers give up then.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<int> digits(std::size_t count) {
        // The subtraction cannot wrap, because the position never passes the end of the text.
        if (text_.size() - pos_ < count) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[pos_ + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        // Moves only once all digits are read; short_number relies on this when its second digit
        // is absent.
        pos_ += count;
        return value;
    }

    bool take(char expected) {
        if (pos_ < text_.size() && text_[pos_] == expected) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool take_any(std::string_view choices) {
        if (pos_ < text_.size() && choices.find(text_[pos_]) != std::string_view::npos) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Any number of digits as nanoseconds: the first nine count, the rest only have to be digits.
    std::optional<std::int64_t> fraction() {
        const std::size_t start = pos_;
        std::int64_t nanos = 0;
        std::int64_t scale = kNanosPerSec;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // Each digit is worth a tenth of the one before: ".25" adds 200,000,000 and then
            // 50,000,000. After nine digits the scale is 1, and further digits are skipped, which
            // truncates instead of rounding.
            if (scale > 1) {
                scale /= 10;
                nanos += (text_[pos_] - '0') * scale;
            }
            ++pos_;
        }
        // A point with no digit after it is an error, not a zero fraction.
        if (pos_ == start) return std::nullopt;
        return nanos;
    }

    // "+hh{separator}mm" or "-hh{separator}mm" as seconds east of UTC.
    std::optional<std::int64_t> offset(std::string_view separator) {
        const bool east = take('+');
        if (!east && !take('-')) return std::nullopt;
        const auto hours = digits(2);
        // An empty separator matches everywhere, which is how the "+hhmm" form is read by the same
        // code.
        if (!hours || !text_.substr(pos_).starts_with(separator)) return std::nullopt;
        pos_ += separator.size();
        const auto minutes = digits(2);
        if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
        // "-0530" gives -(5 * 3600 + 30 * 60) = -19800.
        return std::int64_t{(*hours * 3600 + *minutes * 60) * (east ? 1 : -1)};
    }

    // One or two digits.
    std::optional<int> short_number() {
        const auto first = digits(1);
        if (!first) return std::nullopt;
        const auto second = digits(1);
        return second ? *first * 10 + *second : *first;
    }

    // One or more blanks.
    bool blanks() {
        if (!take(' ')) return false;
        while (take(' ')) {
        }
        return true;
    }

    // The position in `names` of the name the text goes on with, the longest that fits.
    template <std::size_t N>
    std::optional<std::size_t> name(const std::string_view (&names)[N]) {
        std::optional<std::size_t> found;
        const std::string_view rest = text_.substr(pos_);
        for (std::size_t i = 0; i < N; ++i) {
            // The longest match matters for "UTC": stopping at "UT" would leave a "C" behind and
            // fail the end check.
            if (rest.starts_with(names[i]) && (!found || names[i].size() > names[*found].size()))
                found = i;
        }
        if (found) pos_ += names[*found].size();
        return found;
    }

    bool at_end() const { return pos_ == text_.size(); }

  private:
    // A view, not a copy: the text must outlive the reader.
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Seconds since 1970 of a calendar date and time already checked to exist.
std::int64_t epoch_secs(int year, int month, int day, int hour, int minute, int second) {
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    // Second 60 needs no special case: 23:59:60 adds 86,400 to the day's start, which is midnight
    // of the next day.
    return days * 86'400 + hour * 3600 + minute * 60 + second;
}

// Knows month lengths and leap years: 29 February passes for 2024 and fails for 2023.
bool real_date(int year, int month, int day) {
    return std::chrono::year_month_day{std::chrono::year{year},
                                       std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

// The value of the `count` characters at `at` when all are digits, else -1.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        // Characters below '0' wrap round to large unsigned values, so the single comparison
        // catches both sides of the digit range.
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9) return -1;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}

// The form Azure writes, "YYYY-MM-DDThh:mm:ss.fffffffZ", read by position without the general
// reader's bookkeeping. None for anything else, including a time that does not exist; the
// general reader then decides.
std::optional<Rfc3339Time> parse_azure_form(std::string_view text) {
    // The length is tested first, which keeps every fixed index here and in digits_at within the
    // text.
    if (text.size() != 28 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != '.' || text[27] != 'Z') {
        return std::nullopt;
    }
    const int year = digits_at(text, 0, 4), month = digits_at(text, 5, 2);
    const int day = digits_at(text, 8, 2), hour = digits_at(text, 11, 2);
    const int minute = digits_at(text, 14, 2), second = digits_at(text, 17, 2);
    const int fraction = digits_at(text, 20, 7);
    // A failed field is -1, with its sign bit set, so the combined value is negative exactly when
    // at least one field failed.
    if ((year | month | day | hour | minute | second | fraction) < 0) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 60 || !real_date(year, month, day)) {
        return std::nullopt;
    }
    // Seven fraction digits count units of 100 ns: ".1234567" becomes 123,456,700 ns.
    return Rfc3339Time{epoch_secs(year, month, day, hour, minute, second),
                       std::int64_t{fraction} * 100, 0};
}

constexpr std::string_view kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::string_view kUtcZones[] = {"GMT", "UT", "UTC"};

}  // namespace

std::optional<Rfc3339Time> parse_rfc3339(std::string_view text) {
    if (const auto fixed = parse_azure_form(text)) return fixed;
    Reader in(text);
    const auto year = in.digits(4);
    if (!year || !in.take('-')) return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.take('-')) return std::nullopt;
    const auto day = in.digits(2);
    if (!day || !in.take_any("Tt ")) return std::nullopt;
    const auto hour = in.digits(2);
    if (!hour || !in.take(':')) return std::nullopt;
    const auto minute = in.digits(2);
    if (!minute || !in.take(':')) return std::nullopt;
    const auto second = in.digits(2);
    if (!second) return std::nullopt;
    std::int64_t nanos = 0;
    if (in.take('.')) {
        const auto fraction = in.fraction();
        if (!fraction) return std::nullopt;
        nanos = *fraction;
    }
    std::int64_t offset_secs = 0;
    if (!in.take_any("Zz")) {
        // Without a "Z" a numeric offset is required; a text with no zone is refused, not taken as
        // UTC.
        const auto offset = in.offset(":");
        if (!offset) return std::nullopt;
        offset_secs = *offset;
    }
    if (!in.at_end()) return std::nullopt;
    // Second 60 is a leap second; it counts on into the next minute.
    if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;

    if (!real_date(*year, *month, *day)) return std::nullopt;
    // Local time minus the offset is UTC: 10:00 at "+02:00" is 08:00 UTC, and 10:00 at "-02:00" is
    // 12:00.
    return Rfc3339Time{epoch_secs(*year, *month, *day, *hour, *minute, *second) - offset_secs,
                       nanos, static_cast<std::int32_t>(offset_secs)};
}

std::optional<Rfc3339Time> parse_rfc1123(std::string_view text) {
    Reader in(text);
    // The day name may be missing, but once one is read, a comma and at least one blank must
    // follow.
    if (in.name(kDayNames) && (!in.take(',') || !in.blanks())) return std::nullopt;
    const auto day = in.short_number();
    if (!day || !in.blanks()) return std::nullopt;
    const auto month = in.name(kMonthAbbreviations);
    if (!month || !in.blanks()) return std::nullopt;
    const auto year = in.digits(4);
    if (!year || !in.blanks()) return std::nullopt;
    const auto hour = in.digits(2);
    if (!hour || !in.take(':')) return std::nullopt;
    const auto minute = in.digits(2);
    if (!minute) return std::nullopt;
    // Starts at 0 for a time without seconds; after a second colon, anything but two digits
    // empties it and the next check refuses the text.
    std::optional<int> second = 0;
    if (in.take(':')) second = in.digits(2);
    if (!second || !in.blanks()) return std::nullopt;
    std::int64_t offset_secs = 0;
    if (!in.name(kUtcZones)) {
        const auto offset = in.offset("");
        if (!offset) return std::nullopt;
        offset_secs = *offset;
    }
    if (!in.at_end()) return std::nullopt;
    // The name's position counts from 0, the calendar month from 1.
    const int month_number = static_cast<int>(*month) + 1;
    if (*hour > 23 || *minute > 59 || *second > 60 || !real_date(*year, month_number, *day)) {
        return std::nullopt;
    }
    return Rfc3339Time{epoch_secs(*year, month_number, *day, *hour, *minute, *second) - offset_secs,
                       0, static_cast<std::int32_t>(offset_secs)};
}

}  // namespace zolm::services
