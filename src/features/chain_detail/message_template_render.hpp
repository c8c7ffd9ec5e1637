#pragma once
// Filling a message template: the pattern's named groups and a few built-in values become
// variables, and every string and member name of the body has its {{placeholders}} replaced.
// Values go into the JSON value, never into JSON text, so a file name with quotes or braces
// cannot change the body's structure.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "features/chain_detail/message_templates.hpp"

namespace zolm::features {

// Looked up by exact name, the first pair wins.
using TemplateVariables = std::vector<std::pair<std::string, std::string>>;

struct TemplateContext {
    std::string env;            // the variable env
    std::string blob_endpoint;  // the variable blobEndpoint
};

// The text with every "{{ name }}" or "{{ name | filter }}" replaced; the filters are upper,
// lower and iso8601.
Result<std::string> render_template(std::string_view text, const TemplateVariables& variables);

// Every string and every member name of the value rendered; other values unchanged. A value
// nested deeper than records::kMaxJsonDepth is refused.
Result<nlohmann::json> render_json_template(const nlohmann::json& value,
                                            const TemplateVariables& variables);

// The template's body for this file name, as pretty-printed JSON (two-space indentation).
Result<std::string> apply_message_template(const MessageTemplate& t, std::string_view file_name,
                                           const TemplateContext& context);

// The characters 0-9 of the text, in order.
std::string ascii_digits(std::string_view text);

// A version-4-shaped identifier from an xorshift64* generator seeded by the clock.
std::string new_guid();
// The identifier of one seed (the clock's nanoseconds since 1970, lowest bit set; 1 before it).
std::string guid_from_seed(std::uint64_t seed);

// The present in UTC as RFC 3339 with "+00:00", a fraction only when it is not zero.
std::string now_rfc3339();
// The same for a time in nanoseconds since 1970.
std::string rfc3339_from_ns(std::int64_t ns_since_epoch);

}  // namespace zolm::features
