#pragma once
// Where an address's user information ends, as every view that hides a password reads it (the
// app settings' secret values, the request tester's preview, its logged address and its logged
// answers).

#include <cstddef>
#include <optional>
#include <string_view>

namespace zolm::features {

// The size of the user information ("user:password", "user") that `address`, the text after
// "://", starts with, without the "@" that ends it; none when it has none. As the standard reads
// it, it runs to the last "@" before the first "/", "?" or "#". A password may hold a raw "/", "?"
// or "#" too ("acct:Ab/Cd==@host:10255/"): where the text before the first of them has no "@"
// but a ":", it runs on to the next "@", and on to the last "@" before the "/", "?" or "#" that
// follows that one; after a ":" and a number, only to an "@" before any "?" or "#"
// ("acct:4711/Cd==@host"). An address can then be read two ways: its host may come first, and
// the "@" be in its path or query. A host in brackets (an IPv6 address, with or without a port)
// starts no user information, and neither does an "@" in the query of an address whose port is
// a number ("host:8443/?mail=a:b@c", "[::1]:7071/?mail=a:b@c") or whose host has no ":" after it
// ("host/users/a@contoso.com"). Reads the text once.
std::optional<std::size_t> url_user_info_size(std::string_view address);

// A character of an address's scheme: a letter, a digit, "+", "-" or ".".
bool is_scheme_char(char c);

}  // namespace zolm::features
