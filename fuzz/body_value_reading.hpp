#pragma once
// What every reader of a request body's form promises on any text (for_each_xml_value,
// for_each_lenient_json_value, for_each_yaml_value): it never crashes; a text not of its form
// gives false and no value; reading the same text again gives the same; no value is blank where
// the reader leaves blank ones out; and each name and value is a view into the text unless the
// reader builds it (a value decoded, lines joined), which each target checks against what it
// knows of its form.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "features/api_test/request_body_values.hpp"

namespace zolm::fuzzing {

// One value a reader gave, copied, with whether its name and its value stood in the text.
struct GivenValue {
    std::string name;
    std::string value;
    bool name_in_text = false;
    bool value_in_text = false;

    bool operator==(const GivenValue&) const = default;
};

struct BodyReading {
    bool of_form = false;
    std::vector<GivenValue> values;

    bool operator==(const BodyReading&) const = default;
};

// Whether a view lies inside the text (an empty one anywhere).
inline bool is_view_into(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    const std::less_equal<const char*> not_after;
    return not_after(text.data(), part.data()) &&
           not_after(part.data() + part.size(), text.data() + text.size());
}

// What the reader gives for the text, read twice: traps where the two readings differ, where a
// text not of the form gave values, where a value is blank (unless `blank_values`), or where
// there are more values than twice the text's bytes (each value stands on its own stretch of the
// text, and a value of lines once more joined).
template <typename Read>
BodyReading checked_reading(Read read, std::string_view text, bool blank_values) {
    const auto once = [&] {
        BodyReading reading;
        reading.of_form = read(text, [&](std::string_view name, std::string_view value) {
            reading.values.push_back({std::string(name), std::string(value),
                                      is_view_into(text, name), is_view_into(text, value)});
        });
        return reading;
    };
    const BodyReading first = once();
    if (!(once() == first)) __builtin_trap();
    if (!first.of_form && !first.values.empty()) __builtin_trap();
    if (first.values.size() > 2 * text.size()) __builtin_trap();
    for (const auto& given : first.values) {
        if (!blank_values && trim(given.value).empty()) __builtin_trap();
    }
    return first;
}

// Traps where the values read are not those expected, in order.
inline void expect_values(const BodyReading& reading, const std::vector<GivenValue>& expected) {
    if (!reading.of_form || reading.values.size() != expected.size()) __builtin_trap();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (reading.values[i].name != expected[i].name ||
            reading.values[i].value != expected[i].value) {
            __builtin_trap();
        }
    }
}

}  // namespace zolm::fuzzing
