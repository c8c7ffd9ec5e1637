#pragma once
// An address as the curl runner's curl (curl_post) reads it: libcurl's own parser, with the flags
// libcurl reads a transfer's address with, so whatever is shown, logged or masked of an address
// is taken from the reading that decides what goes out.

#include <optional>
#include <string>
#include <string_view>

namespace zolm::azure {

// Whether the runner sends to the address as it stands: http:// or https:// in any letter case,
// and no control character.
bool is_sendable_url(std::string_view url);

struct CurlAddress {
    // "scheme://host[:port]" as curl puts it back together: the scheme in lower case, the port as
    // a number, an IPv6 zone as "%25zone".
    std::string origin;
    std::string host;                     // as in the origin: no user information, no port
    std::string path;                     // "/" at least, dot segments resolved
    bool has_user_info = false;           // "user@", "user:password@", ":password@", "@"
    std::string user;                     // as written, percent-encoding and all
    std::string password;                 // as written; empty without one
    std::optional<std::string> query;     // what follows "?", as written
    std::optional<std::string> fragment;  // what follows "#", as written
};

// The address as curl reads it; none where curl cannot (it would end with "URL using bad/illegal
// format"), a NUL byte or an address longer than curl reads included.
std::optional<CurlAddress> read_curl_address(std::string_view url);

}  // namespace zolm::azure
