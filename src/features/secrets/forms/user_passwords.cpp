#include "features/secrets/forms/user_passwords.hpp"

#include <algorithm>
#include <array>

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/public_values.hpp"

namespace zolm::features::secret_forms {

namespace {

// What the user before a password is made of: a user name's characters and "@", which a user at a
// server ("myadmin@mydemoserver") or an e-mail address ("svc@corp.com") holds. A table by byte: a
// text that is one address is read over its whole length for a user.
const auto kUserOrAtChars =
    byte_table([](unsigned char c) { return is_user_char(static_cast<char>(c)) || c == '@'; });
bool is_user_or_at_char(char c) {
    return kUserOrAtChars[static_cast<unsigned char>(c)];
}

// The schemes that a word such as "mailto:ops@contoso.com" starts with: what follows their ":"
// is an address, not a password.
bool is_scheme_user(std::string_view user) {
    for (const std::string_view scheme : {"mailto", "sip", "sips", "smtp", "xmpp", "tel", "jdbc"}) {
        if (equals_lower(user, scheme)) return true;
    }
    return false;
}

// What an "@" is followed by when it ends a user information.
struct Address {
    // Whether an address follows: none where the "@" ends no user information.
    bool found = false;
    // Whether the address leaves no doubt that a password stands before it: a protocol and its
    // address ("tcp(host:3306)"), "/" and a database, or a port. A host name alone may be an
    // e-mail address's ("ops@contoso.com"), and before one a password holds no white space.
    bool certain = false;
    // Whether a database's name follows, as Go's driver writes one: after a protocol's address or
    // "/". A user information before one is a data source name's, never a list's item.
    bool database = false;
    // Where the address's host and port, or its protocol's address in brackets, end: no later
    // user information starts before.
    std::size_t end = 0;
};

// A character that ends a host and its port: "/", "?", "#", a list's ";" or ",", a quote, "`", a
// closing bracket, or the "<" of an element's end tag.
constexpr auto kEndsHost = byte_set("/?#,;\"'`)]}<");
bool ends_host(char c) {
    return kEndsHost[static_cast<unsigned char>(c)];
}

// What a host name's bytes are, as bits, for a pass that reads the host once: a letter or a
// digit, "-", or "."; 0 for any other byte.
constexpr unsigned char kLetterOrDigit = 1;
constexpr unsigned char kDash = 2;
constexpr unsigned char kDot = 4;
const auto kHostChars = [] {
    std::array<unsigned char, 256> kinds{};
    for (std::size_t byte = 0; byte < kinds.size(); ++byte) {
        const char c = static_cast<char>(byte);
        kinds[byte] = is_letter_or_digit(c) ? kLetterOrDigit
                      : c == '-'            ? kDash
                      : c == '.'            ? kDot
                                            : 0;
    }
    return kinds;
}();

// A byte that may end a protocol's address in brackets: a bracket, an "@", or white space (in
// ASCII, or a byte past ASCII that may start it).
const auto kMayEndProtocolAddress = byte_table([](unsigned char c) {
    return c == ')' || c == '(' || c == '@' || c >= 0x80 || is_ascii_white_space(c);
});

// Whether an address may start at `at`, right after an "@": a letter, a digit or "/".
bool may_start_address(std::string_view text, std::size_t at) {
    return at < text.size() && (is_letter_or_digit(text[at]) || text[at] == '/');
}

// The address that starts at `at`, right after an "@": a protocol's name and its address in
// brackets, then "/" ("tcp(host:3306)/", "unix(/var/run/mysqld/mysqld.sock)/", as Go's driver
// wants the ")" right before the "/"), "/" (a database on the default address), or a host name
// with a "." or a port, then white space, the text's end or a character that ends a host. Reads no
// further than the host and its port, or the protocol's address up to the next ")", "(", "@" or
// white space: the host's bytes once, the protocol's name being the host's letters and digits
// when the host holds nothing else. Read in line at each "@": most are told after a few bytes of
// their host, and a call costs as much as those ("u:p@u:p@...").
[[gnu::always_inline]] inline Address address_at(std::string_view text, std::size_t at) {
    if (!may_start_address(text, at)) return {};
    if (text[at] == '/') return {true, true, true, at + 1};
    std::size_t host_end = at;
    unsigned char kinds = 0;  // what the host's bytes are
    while (host_end < text.size()) {
        const unsigned char kind = kHostChars[static_cast<unsigned char>(text[host_end])];
        if (kind == 0) break;
        kinds |= kind;
        ++host_end;
    }
    if (kinds == kLetterOrDigit && host_end < text.size() && text[host_end] == '(') {
        std::size_t end = host_end + 1;
        while (end < text.size() &&
               !(kMayEndProtocolAddress[static_cast<unsigned char>(text[end])] &&
                 (is_ascii(text[end]) || is_white_space_at(text, end))))
            ++end;
        if (end + 1 < text.size() && text[end] == ')' && text[end + 1] == '/')
            return {true, true, true, end + 1};
        return {};
    }
    if (!is_letter_or_digit(text[host_end - 1])) return {};
    std::size_t end = host_end;
    const bool port = end + 1 < text.size() && text[end] == ':' && is_digit(text[end + 1]);
    if (port)
        end = run_end(text, end + 1, is_digit);
    else if ((kinds & kDot) == 0)
        return {};
    if (end < text.size() && !is_white_space_at(text, end) && !ends_host(text[end])) return {};
    return {true, port, false, end};
}

// Where the password of a user information that starts at `user` and ends at the "@" at `at`
// starts: past the first ":" after the user, a run of user characters that starts with a letter
// or "_", or none where `empty_user` (":Ra7vK2mQ9xWz@redis..."). npos where no user and ":" stand
// there, the user is a scheme ("mailto:"), the password is empty, or it starts with white space
// (a message after "Contact: ") or with "//" (an address, which forms/addresses.hpp reads).
std::size_t password_after_user(std::string_view text, std::size_t user, std::size_t at,
                                bool empty_user) {
    const std::size_t colon = run_end(text.substr(0, at), user, is_user_or_at_char);
    if (colon == at || text[colon] != ':') return std::string_view::npos;
    if (colon == user ? !empty_user : !is_letter(text[user]) && text[user] != '_')
        return std::string_view::npos;
    if (is_scheme_user(text.substr(user, colon - user))) return std::string_view::npos;
    const std::size_t password = colon + 1;
    if (password == at || text.substr(password, 2) == "//" || is_white_space_at(text, password))
        return std::string_view::npos;
    return password;
}

// Where the password of the first place in [`start`, `end`) at which a user information
// starts (`may_start_user`, or a pair's value) stands, before the "@" at `at`; npos where none
// does. A user information holds a ":" after its user, and its user is a run of user characters
// and "@" right before it: the places are found back from each ":" before the "@", at the start
// of that run and at the name of a pair whose "=" (and quote) stands right before it, in the
// order of the text. Each ":" is read back to the one before it at most.
std::size_t first_password(std::string_view text, std::size_t start, std::size_t end,
                           std::size_t at) {
    // The password of a user information that starts at `i`, or of a pair's value there.
    auto password_at = [&](std::size_t i) {
        if (i >= end || !may_start_user(text, i)) return std::string_view::npos;
        const bool opens_word =
            starts_word(text, i) || (is_quote(text[i - 1]) && starts_word(text, i - 1));
        if (const std::size_t password = password_after_user(text, i, at, opens_word);
            password != std::string_view::npos)
            return password;
        if (const std::size_t value = pair_value_start(text, i); value < at)
            return password_after_user(text, value, at, true);
        return std::string_view::npos;
    };
    // The ":" are searched for before the "@" only: a text of many addresses reads each stretch
    // between two of them once, not the rest of the text once per address.
    const std::string_view before_at = text.substr(0, at);
    for (std::size_t colon = before_at.find(':', start); colon != std::string_view::npos;
         colon = before_at.find(':', colon + 1)) {
        const std::size_t user = run_start(text, colon, start, is_user_or_at_char);
        // The name of a pair whose value the user starts ("HTTP_PROXY=svc:...", "Proxy='svc:...").
        const std::size_t equals = user > start && is_quote(text[user - 1]) ? user - 1 : user;
        if (equals > start && text[equals - 1] == '=') {
            const std::size_t name = run_start(text, equals - 1, start, is_name_char);
            if (name < equals - 1) {
                if (const std::size_t password = password_at(name);
                    password != std::string_view::npos)
                    return password;
            }
        }
        if (const std::size_t password = password_at(user); password != std::string_view::npos)
            return password;
        if (user >= end) break;
    }
    return std::string_view::npos;
}

// Where the password before the "@" at `at` starts, its user information starting at `from` or
// later; npos where none stands before it. A password holds no line end, and no white space
// before an address that is not `certain`. A pair that a blank or a list's ";" or "," starts ends
// a list's item ("Host=db;Proxy=svc:Pw@proxy..." gives "Pw", not "db;Proxy=svc:Pw"): the user
// information is looked for past the last such pair first, and only before a `certain` address
// also before it ("svc:ab;v=X@proxy:3128"). A quote right before the "@" closes one the password
// holds: a quote before the "@" of Oracle's scott/"p;w:x"@host opens before the user information
// could start inside it. The text is read back from the "@" to the last place a password could
// not run past, back again from each "=" after it, and forward from each ":" a few times at most.
std::size_t password_start(std::string_view text, std::size_t from, std::size_t at, bool certain) {
    // No password reaches back past a line end, nor past white space before an address that is
    // not certain.
    std::size_t earliest = from;
    if (!certain)
        earliest = word_start(text, at, from);
    else if (const std::size_t line_end = find_last_of(text, from, at, '\n', '\r');
             line_end != std::string_view::npos)
        earliest = line_end + 1;
    // Where the last list's item starts: a pair's name and "=" after a blank, ";" or ",".
    std::size_t last_item = std::string_view::npos;
    for (std::size_t equals = at; last_item == std::string_view::npos;) {
        equals = find_last_of(text, earliest, equals, '=', '=');
        if (equals == std::string_view::npos) break;
        const std::size_t name = run_start(text, equals, earliest, is_name_char);
        if (name < equals && name > earliest &&
            (text[name - 1] == ';' || text[name - 1] == ',' ||
             white_space_size_before(text, name) > 0))
            last_item = name;
        equals = name;
    }
    // A quote right before the "@" closes one that the password opens, not one before it.
    std::size_t last = at;
    if (at > earliest && is_quote(text[at - 1])) {
        if (const std::size_t open = text.substr(earliest, at - 1 - earliest).rfind(text[at - 1]);
            open != std::string_view::npos)
            last = earliest + open + 1;
    }
    if (last_item == std::string_view::npos) return first_password(text, earliest, last, at);
    const std::size_t password = first_password(text, last_item, last, at);
    if (password != std::string_view::npos || !certain) return password;
    return first_password(text, earliest, std::min(last_item, last), at);
}

// The bytes that may end one user information: white space in ASCII, a list's ";" or "," and a
// byte past ASCII, which may start white space. A table by byte: the stretch between two
// addresses is read over its whole length.
const auto kMayEndUserInformation = byte_table(
    [](unsigned char c) { return c >= 0x80 || c == ';' || c == ',' || is_ascii_white_space(c); });

// Whether the stretch from `from` to `to`, between two addresses, leaves them in one user
// information: it holds no white space and starts no list's item (";" or "," right after the
// first address, "ops@contoso.com:587,svc@corp.com:587", unless a `database` follows the second,
// or before a pair), so the "@" of the first is a password's or a user's
// ("ops@contoso.com:2}x@proxy:3128", "myadmin@mydemoserver:9;x@tcp(h:3306)/db").
bool stays_one_user_information(std::string_view text, std::size_t from, std::size_t to,
                                bool database) {
    if (!database && from < to && (text[from] == ';' || text[from] == ',')) return false;
    for (std::size_t i = from; i < to; ++i) {
        if (!kMayEndUserInformation[static_cast<unsigned char>(text[i])]) continue;
        if (is_white_space_at(text, i)) return false;
        if ((text[i] == ';' || text[i] == ',') &&
            pair_value_start(text, i + 1) != std::string_view::npos)
            return false;
    }
    return true;
}

// Whether a user information, as Go's driver would read it, holds more than one: where `lists`,
// an address that ends one followed by a list's ";" or "," ("ops@contoso.com:587;ops2@contoso.
// com:587"); or a word with such an address and, after white space, a user and ":"
// ("a:p1@tcp(h1:3306)/d b:p2@tcp(h2:3306)/e"; but "y@/ #8e88Q" is one password).
bool holds_other_user_information(std::string_view text, bool lists) {
    bool address_before = false;  // the last word read holds an address
    for (std::size_t start = past_white_space(text, 0); start < text.size();) {
        if (address_before &&
            password_after_user(text, start, text.size(), false) != std::string_view::npos)
            return true;
        const std::size_t end = word_end(text, start);
        // Each word's "@" are searched for in the word alone, so the text is read once.
        const std::string_view word = text.substr(0, end);
        address_before = false;
        for (std::size_t at = word.find('@', start); at != std::string_view::npos;
             at = word.find('@', at + 1)) {
            const Address address = address_at(word, at + 1);
            if (!address.found) continue;
            if (lists && address.end < end &&
                (text[address.end] == ';' || text[address.end] == ','))
                return true;
            address_before = true;
            at = address.end - 1;
        }
        start = past_white_space(text, end);
    }
    return false;
}

// Finds the password of a text that is one data source name or proxy address, in quotes or not,
// as Go's MySQL driver reads one: its user information runs from its start to the last "@"
// before its last "/" (or to its last "@"), the password from the first ":" in it, whatever it
// holds but a line end or another user information (`holds_other_user_information`). Where the
// text is no such address, finds nothing and says so.
bool find_whole_value_password(std::string_view text, Spans& found) {
    const std::string_view body = without_quotes(trim(text));
    const std::size_t offset = static_cast<std::size_t>(body.data() - text.data());
    const std::size_t password = password_after_user(body, 0, body.size(), true);
    if (password == std::string_view::npos) return false;
    for (const std::size_t at :
         {body.rfind('@', std::min(find_last_of(body, 0, body.size(), '/', '/'), body.size())),
          body.rfind('@')}) {
        if (at == std::string_view::npos || at <= password) continue;
        const Address address = address_at(body, at + 1);
        if (!address.found || word_end(body, at) != body.size()) continue;
        const std::string_view secret = body.substr(password, at - password);
        if (holds_other_user_information(body.substr(0, at), !address.database)) return false;
        if (secret.find('\n') != std::string_view::npos ||
            secret.find('\r') != std::string_view::npos)
            return false;
        if (!address.certain && word_end(secret, 0) != secret.size()) return false;
        // A placeholder holds no password ("app:<password>@db"), and no other reading follows.
        if (!is_placeholder(secret)) found.emplace_back(offset + password, offset + at);
        return true;
    }
    return false;
}

}  // namespace

void find_user_passwords(std::string_view text, Spans& found) {
    // A user information holds a ":" before its "@".
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.find('@', colon) == std::string_view::npos ||
        find_whole_value_password(text, found))
        return;
    std::size_t from = 0;  // where the addresses of the last user information read end
    // The last address read, whose user information a later one in the same word may go on past.
    std::size_t last_at = std::string_view::npos;
    Address last;
    auto read_last = [&] {
        if (const std::size_t password = password_start(text, from, last_at, last.certain);
            password != std::string_view::npos &&
            !is_placeholder(text.substr(password, last_at - password)))
            found.emplace_back(password, last_at);
        from = last.end;
    };
    for (std::size_t at = text.find('@'); at != std::string_view::npos;
         at = text.find('@', at + 1)) {
        // Of a run of "@", only the last may be followed by an address.
        at = run_end(text, at, is_at_sign) - 1;
        if (!may_start_address(text, at + 1)) continue;
        const Address address = address_at(text, at + 1);
        if (!address.found) continue;
        if (last_at != std::string_view::npos &&
            !stays_one_user_information(text, last.end, at, address.database))
            read_last();
        last_at = at;
        last = address;
        at = address.end - 1;
    }
    if (last_at != std::string_view::npos) read_last();
}

}  // namespace zolm::features::secret_forms
