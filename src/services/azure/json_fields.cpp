/*
 * Walks JSON answers by member name: json_at does the stepping, and the typed getters check the
 * kind of value it finds before reading it. The pointers returned point into the caller's document
 * and must not outlive it.
 */
#include "services/azure/json_fields.hpp"

#include <limits>

namespace zolm::azure {

using nlohmann::json;

const json* json_at(const json& value, JsonPath path) {
    const json* at = &value;
    for (const auto key : path) {
        // This test precedes find, so a null or a text midway ends the walk as absent.
        if (!at->is_object()) return nullptr;
        const auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

const std::string* json_string_at(const json& value, JsonPath path) {
    const json* at = json_at(value, path);
    return at && at->is_string() ? &at->get_ref<const std::string&>() : nullptr;
}

std::string json_text_at(const json& value, JsonPath path, std::string_view fallback) {
    const std::string* text = json_string_at(value, path);
    return text ? *text : std::string(fallback);
}

std::optional<std::int64_t> json_int64_at(const json& value, JsonPath path) {
    const json* at = json_at(value, path);
    if (!at) return std::nullopt;
    // Unsigned comes first because is_number_integer is true for unsigned numbers too, and one
    // above 9223372036854775807 would then be converted to a negative.
    if (at->is_number_unsigned()) {
        const auto number = at->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (at->is_number_integer()) return at->get<std::int64_t>();
    return std::nullopt;
}

const json* json_listing_items(const json& document) {
    if (document.is_array()) return &document;
    const json* value = json_at(document, {"value"});
    return value && value->is_array() ? value : nullptr;
}

bool json_true_at(const json& value, JsonPath path) {
    const json* at = json_at(value, path);
    return at && at->is_boolean() && at->get<bool>();
}

}  // namespace zolm::azure
