#include "features/secrets/url_user_info.hpp"

#include <algorithm>

#include "features/secrets/forms/chars.hpp"

namespace zolm::features {

namespace {

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "[::1]", "[fe80::1%25eth0]:7071", "[::1]:": a host in brackets and a port, if any. A user name
// never starts with "[", and the colons inside the brackets are the address's own.
bool is_bracketed_host(std::string_view authority) {
    if (!authority.starts_with('[')) return false;
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    const auto rest = authority.substr(close + 1);
    return rest.empty() || (rest.starts_with(':') && all_digits(rest.substr(1)));
}

}  // namespace

std::size_t UserInfoReader::find_at_sign(std::string_view text, std::size_t from) {
    return std::min(secret_forms::find_char(text, '@', from), text.size());
}

std::size_t UserInfoReader::find_query_or_at_sign(std::string_view text, std::size_t from) {
    return secret_forms::find_first_of(text, from, '?', '#', '@');
}

std::size_t UserInfoReader::next(Search& search, std::size_t from) const {
    if (!search.found || *search.found < from) search.found = search.find(text_, from);
    return *search.found;
}

std::size_t UserInfoReader::last_at_of_stretch(std::size_t first_at) {
    if (stretch_start_ != first_at) {
        const auto stretch_end = secret_forms::find_first_of(text_, first_at, '/', '?', '#');
        stretch_start_ = first_at;
        stretch_last_at_ = text_.substr(0, stretch_end).rfind('@');
    }
    return stretch_last_at_;
}

std::optional<std::size_t> UserInfoReader::size_at(std::size_t start) {
    const auto cut = secret_forms::find_first_of(text_, start, '/', '?', '#');
    const auto authority = text_.substr(start, cut - start);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) return at;
    if (is_bracketed_host(authority)) return std::nullopt;
    const auto colon = authority.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // A port is one digit or more: "user:/pass@host" holds a password that starts with "/". After
    // a port, only an "@" before the query ends a password ("user:4711/x@host"): one in the query
    // is an e-mail address or the like ("host:8443/?mail=a:b@c").
    const auto port = authority.substr(colon + 1);
    const bool port_number = !port.empty() && all_digits(port);
    const auto first_at = next(port_number ? query_or_at_sign_ : at_sign_, cut);
    if (first_at == text_.size() || text_[first_at] != '@') return std::nullopt;
    // "user:p/ss@word@host/x": the password holds the "@" before the host's too.
    return last_at_of_stretch(first_at) - start;
}

}  // namespace zolm::features
