#include "features/secrets/forms/oracle.hpp"

#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

bool is_user_char(char c) {
    return is_letter_or_digit(c) || c == '_' || c == '$' || c == '#' || c == '.';
}
bool is_host_char(char c) {
    return is_letter_or_digit(c) || c == '-' || c == '.';
}

// Where the password that starts at `at` ends: past its closing quote when it is in double
// quotes, which let it hold any character but a double quote ("p@ss/w"), `at` for empty quotes;
// else, a quote that never closes included, at the first white space, "/" or "@".
std::size_t password_end(std::string_view text, std::size_t at) {
    const std::size_t close =
        at < text.size() && text[at] == '"' ? text.find('"', at + 1) : std::string_view::npos;
    if (close != std::string_view::npos) return close == at + 1 ? at : close + 1;
    while (at < text.size() && text[at] != '/' && text[at] != '@' && !is_white_space_at(text, at))
        ++at;
    return at;
}

// Whether a port follows a host at the text's start: ":" and digits, and no letter right after
// them (an image's "@sha256:9f86d0..." is a digest).
bool is_port(std::string_view text) {
    if (text.size() < 2 || text[0] != ':' || !is_digit(text[1])) return false;
    const std::size_t end = run_end(text, 1, is_digit);
    return end == text.size() || !is_letter(text[end]);
}

// Whether what follows a connect string's "@" at `at` is an address: "//" and a host, a host and
// ":" and a port, a host with a "." and "/" and a service ("db-prod.contoso.com/ORDERSPDB"), a
// scheme and "://" ("tcps://host:1522/svc"), or a descriptor in brackets ("(DESCRIPTION=...");
// after "thin:" also a network alias, alone in its word ("orders_high"). Reads no further than
// the host, the scheme or the alias.
bool starts_address(std::string_view text, std::size_t at, bool after_thin) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("//") || (rest.starts_with('(') && rest.size() > 1 && is_letter(rest[1])))
        return true;
    if (after_thin) {
        const std::size_t alias_end = run_end(text, at, is_name_char);
        if (alias_end > at && (alias_end == text.size() || is_white_space_at(text, alias_end) ||
                               is_quote(text[alias_end]) || text[alias_end] == ';'))
            return true;
    }
    const std::size_t host_end = run_end(text, at, is_host_char);
    if (host_end == at) return false;
    const std::string_view host = text.substr(at, host_end - at);
    const std::string_view after = text.substr(host_end);
    return is_port(after) || after.starts_with("://") ||
           (after.size() > 1 && after[0] == '/' && is_letter(after[1]) &&
            host.find('.') != std::string_view::npos);
}

// The password of the connect string that starts at `at`: where "user/password@" and an address
// that follows it start there; none (an empty span) where they do not.
Span connect_string_password(std::string_view text, std::size_t at, bool after_thin) {
    const std::size_t slash = run_end(text, at, is_user_char);
    if (slash == at || slash == text.size() || text[slash] != '/') return {};
    const std::size_t password = slash + 1;
    const std::size_t at_sign = password_end(text, password);
    if (at_sign == password || at_sign == text.size() || text[at_sign] != '@') return {};
    if (!starts_address(text, at_sign + 1, after_thin)) return {};
    const bool quoted = text[password] == '"' && text[at_sign - 1] == '"' && at_sign - password > 1;
    return quoted ? Span{password + 1, at_sign - 1} : Span{password, at_sign};
}

}  // namespace

void find_oracle_passwords(std::string_view text, Spans& found) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool after_thin =
            i >= 5 && text[i - 1] == ':' && equals_lower(text.substr(i - 5, 4), "thin");
        if (!starts_word(text, i) && !after_thin) continue;
        if (const Span password = connect_string_password(text, i, after_thin);
            password.second > password.first)
            found.push_back(password);
    }
}

}  // namespace zolm::features::secret_forms
