#include "features/secrets/forms/oracle.hpp"

#include <optional>

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/public_values.hpp"

namespace zolm::features::secret_forms {

bool says_oracle(std::string_view lower) {
    if (find_text(lower, "oracle", 0) != std::string_view::npos ||
        find_text(lower, "sqlplus", 0) != std::string_view::npos)
        return true;
    for (std::size_t at = find_text(lower, "tns", 0); at != std::string_view::npos;
         at = find_text(lower, "tns", at + 1)) {
        if (at == 0 || !is_letter(lower[at - 1])) return true;
    }
    return false;
}

namespace {

// Whether a byte may stand right before a user: one that `may_start_user` or "thin:" looks at, or
// a byte of a character past ASCII, which may end white space. A table by byte: it is asked
// before each "/" that may end a user.
const auto kMayPrecedeUser = byte_table([](unsigned char c) {
    return c >= 0x80 || is_ascii_white_space(c) ||
           std::string_view("\"'`;,>(=:").find(static_cast<char>(c)) != std::string_view::npos;
});
bool may_precede_user(char c) {
    return kMayPrecedeUser[static_cast<unsigned char>(c)];
}

// A character that ends the stretch a connect string stands in: a quote, "`", a list's ";" or
// ",", a ")" or the "<" of an element's end tag.
constexpr auto kEndsStretch = byte_set("\"'`;,)<");

// Whether the stretch a connect string stands in ends at `at`: at the text's end, white space or a
// character that ends it.
bool ends_stretch(std::string_view text, std::size_t at) {
    return at == text.size() || kEndsStretch[static_cast<unsigned char>(text[at])] ||
           is_white_space_at(text, at);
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
// host without one that starts with a letter and "/" and a service alone in its stretch
// ("localhost/XEPDB1"), a scheme and "://" ("tcps://host:1522/svc"), or a descriptor in brackets
// ("(DESCRIPTION=..."); after "thin:", or where `aliases()` says the text is Oracle's, also a
// network alias, a letter and a name's characters, alone in its stretch or before a query
// ("orders_high", "orders_high?TNS_ADMIN=/home/site/wallet").
// Reads no further than the host and the service, the scheme or the alias.
template <typename Aliases>
bool starts_address(std::string_view text, std::size_t at, bool after_thin, Aliases aliases) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("//") || (rest.starts_with('(') && rest.size() > 1 && is_letter(rest[1])))
        return true;
    if (const std::size_t alias_end = run_end(text, at, is_name_char);
        alias_end > at && is_letter(text[at]) &&
        (ends_stretch(text, alias_end) || text[alias_end] == '?') && (after_thin || aliases()))
        return true;
    const std::size_t host_end = run_end(text, at, is_host_char);
    if (host_end == at) return false;
    const std::string_view host = text.substr(at, host_end - at);
    const std::string_view after = text.substr(host_end);
    // The "://" of a scheme is told byte by byte: a call to compare three bytes costs more than
    // they do, at each "@" after a host.
    if (is_port(after) ||
        (after.size() >= 3 && after[0] == ':' && after[1] == '/' && after[2] == '/'))
        return true;
    if (after.size() < 2 || after[0] != '/' || !is_letter(after[1])) return false;
    return host.find('.') != std::string_view::npos ||
           (is_letter(host[0]) && ends_stretch(text, run_end(text, host_end + 1, is_name_char)));
}

// The password of the connect string that starts at `at`: where "user/password@" and an address
// that follows it start there, the user starting with a letter; none (an empty span) where they
// do not.
template <typename Aliases>
Span connect_string_password(std::string_view text, std::size_t at, bool after_thin,
                             Aliases aliases) {
    if (at == text.size() || !is_letter(text[at])) return {};
    const std::size_t slash = run_end(text, at, is_user_char);
    if (slash == text.size() || text[slash] != '/') return {};
    const std::size_t password = slash + 1;
    const std::size_t at_sign = password_end(text, password);
    if (at_sign == password || at_sign == text.size() || text[at_sign] != '@') return {};
    if (!starts_address(text, at_sign + 1, after_thin, aliases)) return {};
    const bool quoted = text[password] == '"' && text[at_sign - 1] == '"' && at_sign - password > 1;
    return quoted ? Span{password + 1, at_sign - 1} : Span{password, at_sign};
}

// A byte that ends a password not in quotes, or stands right before one: white space in ASCII, "/"
// or "@". A password reads up to the first white space of any kind, and a Unicode space, which
// is none of these, is left to the reading of the connect string.
const auto kEndsPassword =
    byte_table([](unsigned char c) { return c == '/' || c == '@' || is_ascii_white_space(c); });

// Reads the places where a user before the "/" at `slash` may start: the start of the run of
// user characters before it, and the start of the name of a pair ("ORACLE_CONN=app/...") whose
// "=" stands right before that run, in the order of the text; none where no letter starts the
// run.
template <typename Read>
void read_user_places(std::string_view text, std::size_t slash, Read read) {
    const std::size_t user = run_start(text, slash, 0, is_user_char);
    if (user == slash || !is_letter(text[user])) return;
    if (user > 1 && text[user - 1] == '=') {
        if (const std::size_t name = run_start(text, user - 1, 0, is_name_char); name < user - 1)
            read(name);
    }
    read(user);
}

// Where the "/" before a password not in quotes that ends at the "@" at `at` stands, read back
// from the "@": npos where none does. Neither a password not in quotes nor a user holds an "@",
// so the text is read back to the "@" before at most.
std::size_t slash_before_password(std::string_view text, std::size_t at) {
    std::size_t password = at;
    while (password > 0 && !kEndsPassword[static_cast<unsigned char>(text[password - 1])])
        --password;
    return password > 0 && text[password - 1] == '/' ? password - 1 : std::string_view::npos;
}

}  // namespace

void find_oracle_passwords(std::string_view text, std::string_view lower, const ValueName& name,
                           Spans& found) {
    // A connect string holds a "/" before its "@".
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos || text.find('@', slash) == std::string_view::npos) return;
    // Whether the text or its name says it is Oracle's, read once when asked.
    std::optional<bool> oracle;
    auto aliases = [&] {
        if (!oracle) oracle = name.says_oracle() || says_oracle(lower);
        return *oracle;
    };
    // Where the last password found ends: no user starts inside one ("scott/\"p w/x\"@...").
    std::size_t password_end = 0;
    auto find_at = [&](std::size_t at, bool after_thin) {
        if (const Span password = connect_string_password(text, at, after_thin, aliases);
            password.second > password.first) {
            if (!is_placeholder_in(text, password)) found.push_back(password);
            password_end = password.second;
        }
    };
    // Reads the connect strings that may start at `i`: after "thin:", where a user may start, and
    // at the value of a pair whose name starts there.
    auto read_at = [&](std::size_t i) {
        // Only a letter starts a user, and a name's character a pair, and only after a byte that
        // may end a word, a quote, a list's separator, ">", "(", "=" or the ":" of "thin:".
        if (!is_name_char(text[i]) || (i > 0 && !may_precede_user(text[i - 1]))) return;
        const bool after_thin =
            i >= 5 && text[i - 1] == ':' && equals_lower(text.substr(i - 5, 4), "thin");
        if (after_thin) find_at(i, true);
        if (!may_start_user(text, i)) return;
        if (!after_thin) find_at(i, false);
        if (const std::size_t value = pair_value_start(text, i);
            value < text.size() && !may_start_user(text, value))
            find_at(value, false);
    };
    // Only where a password ends at an "@" can a connect string start: the places before each
    // are read in the text's order, as a pass over every byte would read them, each once.
    std::size_t unread = 0;  // the places before it are read
    auto read_place = [&](std::size_t place) {
        if (place < unread || place < password_end) return;
        unread = place + 1;
        read_at(place);
    };
    // A password in double quotes may hold an "@": the places before it are read at the first
    // "@" it holds, or at the "@" right after its closing quote, before those of that "@". Each
    // closing quote is read back once to the quote that opens it.
    std::size_t closing_read = std::string_view::npos;  // the last closing quote read back
    auto read_quoted = [&](std::size_t closing) {
        if (closing == closing_read || closing + 1 == text.size() || text[closing + 1] != '@')
            return;
        closing_read = closing;
        const std::size_t open = find_last_of(text, 0, closing, '"', '"');
        if (open != std::string_view::npos && open > 0 && text[open - 1] == '/')
            read_user_places(text, open - 1, read_place);
    };
    std::size_t next_quote = text.find('"');  // the first quote after the "@" read
    // Of a run of "@", only the first may end a password.
    for (std::size_t at = text.find('@'); at != std::string_view::npos;
         at = text.find('@', run_end(text, at, is_at_sign))) {
        if (at > 0 && text[at - 1] == '"') read_quoted(at - 1);
        if (next_quote < at) next_quote = text.find('"', at);
        if (next_quote != std::string_view::npos) read_quoted(next_quote);
        if (const std::size_t slash = slash_before_password(text, at);
            slash != std::string_view::npos)
            read_user_places(text, slash, read_place);
    }
}

}  // namespace zolm::features::secret_forms
