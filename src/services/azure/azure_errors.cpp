/*
 * Sorts Azure error texts by plain substring search, without parsing any JSON they may hold.
 * Sign-in and role errors are looked for in the text as it came, throttling and gateway faults in
 * a lower-cased copy. The checks do not exclude each other, so one text can satisfy several.
 * Pulling out the message is a separate step that works line by line.
 */
#include "services/azure/azure_errors.hpp"

#include <array>

#include "base/text.hpp"

namespace zolm::azure {

namespace {

// An empty needle is found at position 0 of any text and would make the check answer yes for
// everything. The sizes of the arrays below must therefore equal their number of entries: a larger
// size fills the rest with empty views.
template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& needles) {
    for (const auto needle : needles) {
        if (text.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

constexpr std::array<std::string_view, 11> kExpiredNeedles{"ExpiredAuthenticationToken",
                                                           "InvalidAuthenticationToken",
                                                           "TokenExpired",
                                                           "access token has expired",
                                                           "Please run 'az login'",
                                                           "AuthenticationFailed",
                                                           "AADSTS70043",
                                                           "AADSTS50173",
                                                           "AADSTS700082",
                                                           "AADSTS50058",
                                                           "AADSTS50076"};

constexpr std::array<std::string_view, 5> kRoleNeedles{
    "AuthorizationFailed", "does not have authorization to perform action",
    "\"code\":\"Forbidden\"", "Forbidden(", "InsufficientPrivileges"};

// Compared with lower-cased text, so an entry with a capital letter could never match. The stem
// "throttl" covers both "throttled" and "throttling".
constexpr std::array<std::string_view, 6> kThrottleNeedles{"429",
                                                           "too many requests",
                                                           "throttl",
                                                           "connection aborted",
                                                           "connection reset",
                                                           "invalid argument"};

constexpr std::array<std::string_view, 7> kGatewayNeedles{
    "badgateway",      "bad gateway",    "service unavailable",       "serviceunavailable",
    "gateway timeout", "gatewaytimeout", "network connectivity issue"};

}  // namespace

AuthErrorKind classify_auth_error(std::string_view text) {
    // The order decides when a text holds both kinds: "TokenExpired" together with
    // "AuthorizationFailed" gives SessionExpired.
    if (contains_any(text, kExpiredNeedles)) return AuthErrorKind::SessionExpired;
    if (contains_any(text, kRoleNeedles)) return AuthErrorKind::MissingRole;
    return AuthErrorKind::Other;
}

bool is_throttled(std::string_view text) {
    return contains_any(ascii_lower(text), kThrottleNeedles);
}

bool is_gateway_error(std::string_view text) {
    return contains_any(ascii_lower(text), kGatewayNeedles);
}

std::optional<std::string> extract_error_message(std::string_view text) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.find("\"message\"") != std::string_view::npos) {
            constexpr std::string_view kMember = "\"message\":\"";
            const auto start = line.find(kMember);
            // The first line that mentions the key settles the result: with a blank after the
            // colon, as in "message": "x", nothing is returned and later lines are not tried.
            if (start == std::string_view::npos) return std::nullopt;
            const auto value = line.substr(start + kMember.size());
            const auto close = value.find('"');
            if (close == std::string_view::npos) return std::nullopt;
            return std::string(value.substr(0, close));
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace zolm::azure
