#include "features/secrets/forms/user_passwords.hpp"

#include <algorithm>

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/public_values.hpp"

namespace zolm::features::secret_forms {

namespace {

bool is_user_char(char c) {
    return is_name_char(c) || c == '$' || c == '%' || c == '\\';
}
bool is_host_char(char c) {
    return is_letter_or_digit(c) || c == '-' || c == '.';
}

// The schemes that a word such as "mailto:ops@contoso.com" starts with: what follows their ":"
// is an address, not a password.
bool is_scheme_user(std::string_view user) {
    for (const std::string_view scheme : {"mailto", "sip", "sips", "smtp", "xmpp", "tel", "jdbc"}) {
        if (equals_lower(user, scheme)) return true;
    }
    return false;
}

// Whether a host or a protocol, as a password's "@" is followed by, starts at `at` in the word:
// a protocol's name and "(" ("tcp(", "unix("), "/" (a database on the default address), or a
// host name with a "." or a port, then the word's end, "/", "?", "#", "," or a quote. Reads no
// further than the next character that no host holds.
bool starts_host(std::string_view word, std::size_t at) {
    if (at == word.size()) return false;
    if (word[at] == '/') return true;
    const std::size_t protocol = run_end(word, at, is_letter_or_digit);
    if (protocol > at && protocol < word.size() && word[protocol] == '(') return true;
    const std::size_t host_end = run_end(word, at, is_host_char);
    if (host_end == at || !is_letter_or_digit(word[host_end - 1])) return false;
    const std::string_view host = word.substr(at, host_end - at);
    std::size_t end = host_end;
    if (end + 1 < word.size() && word[end] == ':' && is_digit(word[end + 1]))
        end = run_end(word, end + 1, is_digit);
    else if (host.find('.') == std::string_view::npos)
        return false;
    return end == word.size() ||
           std::string_view("/?#,;\"')]}").find(word[end]) != std::string_view::npos;
}

// Where the user of a word starts: after its opening quote, and after the "=" of a name at its
// start ("HTTP_PROXY=user:p@host:3128").
std::size_t user_start(std::string_view word) {
    std::size_t at = is_quote(word.front()) ? 1 : 0;
    const std::size_t name_end = run_end(word, at, is_name_char);
    if (name_end > at && name_end < word.size() && word[name_end] == '=') {
        at = name_end + 1;
        if (at < word.size() && is_quote(word[at])) ++at;
    }
    return at;
}

// Finds the password of the word that stands at `offset`. The "@" are tried from the last one
// back, each search for the one before starting where the last one ended.
void find_word_password(std::string_view word, std::size_t offset, Spans& found) {
    const std::size_t user = user_start(word);
    const std::size_t colon = run_end(word, user, is_user_char);
    if (colon == word.size() || word[colon] != ':') return;
    if (colon > user && !is_letter(word[user]) && word[user] != '_') return;
    if (is_scheme_user(word.substr(user, colon - user))) return;
    const std::size_t password = colon + 1;
    if (word.substr(password).starts_with("//")) return;
    const std::size_t semicolon = std::min(word.find(';', password), word.size());
    for (std::size_t at = word.rfind('@'); at != std::string_view::npos && at > password;
         at = word.rfind('@', at - 1)) {
        if (at < semicolon && starts_host(word, at + 1)) {
            if (!is_placeholder(word.substr(password, at - password)))
                found.emplace_back(offset + password, offset + at);
            return;
        }
    }
}

}  // namespace

void find_user_passwords(std::string_view text, Spans& found) {
    std::size_t read_to = 0;  // where the last word read ends
    for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at)) {
        std::size_t start = at;
        while (start > read_to && white_space_size_before(text, start) == 0)
            --start;
        start = past_white_space(text, start);
        const std::size_t end = word_end(text, at);
        find_word_password(text.substr(start, end - start), start, found);
        read_to = end;
        at = end;
    }
}

}  // namespace zolm::features::secret_forms
