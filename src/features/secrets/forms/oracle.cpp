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

// The password of the connect string that starts at `at`: where "user/password@" and a host that
// follows it start there; none (an empty span) where they do not.
Span connect_string_password(std::string_view text, std::size_t at) {
    const std::size_t slash = run_end(text, at, is_user_char);
    if (slash == at || slash == text.size() || text[slash] != '/') return {};
    const std::size_t password = slash + 1;
    const std::size_t at_sign = password_end(text, password);
    if (at_sign == password || at_sign == text.size() || text[at_sign] != '@') return {};
    const std::size_t host = at_sign + 1;
    const std::size_t colon = run_end(text, host, is_host_char);
    if (!text.substr(host).starts_with("//") &&
        !(colon > host && colon + 1 < text.size() && text[colon] == ':' &&
          is_digit(text[colon + 1]))) {
        return {};
    }
    const bool quoted = text[password] == '"' && text[at_sign - 1] == '"' && at_sign - password > 1;
    return quoted ? Span{password + 1, at_sign - 1} : Span{password, at_sign};
}

}  // namespace

void find_oracle_passwords(std::string_view text, Spans& found) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool after_thin =
            i >= 5 && text[i - 1] == ':' && equals_lower(text.substr(i - 5, 4), "thin");
        if (!starts_word(text, i) && !after_thin) continue;
        if (const Span password = connect_string_password(text, i);
            password.second > password.first)
            found.push_back(password);
    }
}

}  // namespace zolm::features::secret_forms
