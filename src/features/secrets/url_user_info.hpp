#pragma once
// Where an address's user information ends, as the secret rule of the app settings reads it
// (`secret_setting`).

#include <cstddef>
#include <optional>
#include <string_view>

namespace zolm::features {

// Reads the user information of the addresses in one text, each starting where its "://" ends
// and running to the text's end, left to right. The user information ("user:password", "user")
// that an address starts with runs, as the standard reads it, to the last "@" before the first
// "/", "?" or "#". A password may hold a raw "/", "?" or "#" too ("acct:Ab/Cd==@host:10255/"),
// or a "://" ("user:pa://ss@host"): where the text before the first of them has no "@" but a
// ":", it runs on to the next "@", and on to the last "@" before the "/", "?" or "#" that follows
// that one; after a ":" and a number, only to an "@" before any "?" or "#"
// ("acct:4711/Cd==@host"). An address can then be read two ways: its host may come first, and
// the "@" be in its path or query. A host in brackets (an IPv6 address, with or without a port)
// starts no user information, and neither does an "@" in the query of an address whose port is
// a number ("host:8443/?mail=a:b@c", "[::1]:7071/?mail=a:b@c") or whose host has no ":" after it
// ("host/users/a@contoso.com").
//
// The searches that look past an address's host for an "@" (or a "?", "#" or "@"), and for the
// end of the stretch an "@" starts, go on from where the last one ended: addresses whose starts
// are each past the "://" of the one before ("https://h:1/https://h:1/...?@") are read in one
// pass over the text, however many there are.
class UserInfoReader {
  public:
    explicit UserInfoReader(std::string_view text) : text_(text) {}

    // The size of the user information that the address starting at `start` begins with, without
    // the "@" that ends it; none when it has none. Each start lies past the one before.
    std::optional<std::size_t> size_at(std::size_t start);

  private:
    // The first of some characters at or after a place, for places that never go back.
    struct Search {
        // Where the first of them at or after a place stands in a text; the text's size for none.
        std::size_t (*find)(std::string_view text, std::size_t from);
        std::optional<std::size_t> found;  // where the last search ended: the text's size for none
    };
    std::size_t next(Search& search, std::size_t from) const;
    static std::size_t find_at_sign(std::string_view text, std::size_t from);
    static std::size_t find_query_or_at_sign(std::string_view text, std::size_t from);
    // The last "@" before the "/", "?" or "#" that follows the "@" at `first_at`.
    std::size_t last_at_of_stretch(std::size_t first_at);

    std::string_view text_;
    Search at_sign_{find_at_sign, {}};
    Search query_or_at_sign_{find_query_or_at_sign, {}};
    std::optional<std::size_t> stretch_start_;  // the "@" whose stretch was read last
    std::size_t stretch_last_at_ = 0;
};

// A character of an address's scheme: a letter, a digit, "+", "-" or ".".
inline bool is_scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

}  // namespace zolm::features
