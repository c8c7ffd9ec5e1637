#include "features/common/secret_forms/oracle.hpp"

#include "features/common/secret_forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

bool is_user_char(char c) {
    return is_letter_or_digit(c) || c == '_' || c == '$' || c == '#' || c == '.';
}
bool is_password_char(char c) {
    return !is_white_space(c) && c != '/' && c != '@';
}
bool is_host_char(char c) {
    return is_letter_or_digit(c) || c == '-' || c == '.';
}

// Whether "user/password@" and a host that follows it start at `at`.
bool starts_connect_string(std::string_view text, std::size_t at) {
    const std::size_t slash = run_end(text, at, is_user_char);
    if (slash == at || slash == text.size() || text[slash] != '/') return false;
    const std::size_t at_sign = run_end(text, slash + 1, is_password_char);
    if (at_sign == slash + 1 || at_sign == text.size() || text[at_sign] != '@') return false;
    const std::size_t host = at_sign + 1;
    if (text.substr(host).starts_with("//")) return true;
    const std::size_t colon = run_end(text, host, is_host_char);
    return colon > host && colon + 1 < text.size() && text[colon] == ':' &&
           is_digit(text[colon + 1]);
}

}  // namespace

bool has_oracle_password(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool word_start = i == 0 || is_white_space(text[i - 1]);
        const bool after_thin =
            i >= 5 && text[i - 1] == ':' && equals_lower(text.substr(i - 5, 4), "thin");
        if ((word_start || after_thin) && starts_connect_string(text, i)) return true;
    }
    return false;
}

}  // namespace zolm::features::secret_forms
