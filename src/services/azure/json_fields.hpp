#pragma once
// Reading the members of the tool's JSON answers, whose shape is never guaranteed: every getter
// answers "absent" for a missing member, a value of another type, or a step through something
// that is not an object.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zolm::azure {

using JsonPath = std::initializer_list<std::string_view>;

// The value at `path` (member names, outermost first; an empty path is the value itself), or null.
const nlohmann::json* json_at(const nlohmann::json& value, JsonPath path);

// The text at `path`, or null when it is absent or not a JSON string.
const std::string* json_string_at(const nlohmann::json& value, JsonPath path);

// A copy of the text at `path`, or `fallback`.
std::string json_text_at(const nlohmann::json& value, JsonPath path,
                         std::string_view fallback = {});

// The whole number at `path` when it lies within the signed 64-bit range; none for anything else
// (fractions, texts, larger numbers).
std::optional<std::int64_t> json_int64_at(const nlohmann::json& value, JsonPath path);

// The entries of a listing, which the tool gives as a bare array or as an object holding the array
// under "value"; null for anything else.
const nlohmann::json* json_listing_items(const nlohmann::json& document);

// True only for the JSON literal true at `path`.
bool json_true_at(const nlohmann::json& value, JsonPath path);

}  // namespace zolm::azure
