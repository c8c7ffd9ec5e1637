#pragma once
// Sorting Azure error texts into the cases every view answers with one fixed explanation.

#include <optional>
#include <string>
#include <string_view>

namespace zolm::azure {

enum class AuthErrorKind { SessionExpired, MissingRole, Other };

// Case-sensitive needles: an expired or invalid sign-in first, then a missing role.
AuthErrorKind classify_auth_error(std::string_view text);

// Throttling or a broken connection (ASCII case-insensitive).
bool is_throttled(std::string_view text);

// A gateway or availability fault of the service (ASCII case-insensitive).
bool is_gateway_error(std::string_view text);

// The compact "message":"..." value of the first line that mentions "message"; escapes are not
// decoded. None when that line has no compact member or the value does not end on the line.
std::optional<std::string> extract_error_message(std::string_view text);

}  // namespace zolm::azure
