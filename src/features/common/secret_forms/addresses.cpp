#include "features/common/secret_forms/addresses.hpp"

#include <algorithm>

#include "features/common/secret_forms/chars.hpp"
#include "features/common/secret_forms/tokens.hpp"
#include "features/common/url_user_info.hpp"

namespace zolm::features::secret_forms {

namespace {

bool is_http(std::string_view scheme) {
    return equals_lower(scheme, "http") || equals_lower(scheme, "https");
}

// Whether a run of the characters that `is_part` takes, in the text, is one that `is_token`
// takes.
template <typename Part, typename Token>
bool has_token_run(std::string_view text, Part is_part, Token is_token) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && is_part(text[i])) continue;
        if (i > start && is_token(text.substr(start, i - start))) return true;
        start = i + 1;
    }
    return false;
}

bool is_path_word_char(char c) {
    return is_letter_or_digit(c) || c == '-' || c == '_';
}

// A word of a user name with the make of a token: 20 letters and digits or more, with both, or
// one that `is_token_word` takes.
bool is_token_user_word(std::string_view word) {
    const bool letter = std::any_of(word.begin(), word.end(), is_letter);
    const bool digit = std::any_of(word.begin(), word.end(), is_digit);
    return (word.size() >= 20 && letter && digit) || is_token_word(word);
}

// Whether user information ("user:password", "user") holds a password or a user with the make
// of a token.
bool is_secret_user_info(std::string_view user_info) {
    const auto colon = std::min(user_info.find(':'), user_info.size());
    if (colon + 1 < user_info.size()) return true;
    return has_token_run(user_info.substr(0, colon), is_letter_or_digit, is_token_user_word);
}

bool word_has_address_secret(std::string_view word) {
    const auto last_at = word.rfind('@');
    UserInfoReader reader(word);
    bool other_scheme_read = false;
    std::size_t path_end = 0;  // where the last path read ends
    for (auto mark = word.find("://"); mark != std::string_view::npos;
         mark = word.find("://", mark + 3)) {
        const std::size_t start = mark + 3;
        std::size_t scheme = mark;
        while (scheme > 0 && is_scheme_char(word[scheme - 1]))
            --scheme;
        const bool http = is_http(word.substr(scheme, mark - scheme));
        if (last_at != std::string_view::npos && start <= last_at) {
            if (!http) {
                if (!other_scheme_read &&
                    is_secret_user_info(word.substr(start, last_at - start))) {
                    return true;
                }
                other_scheme_read = true;
            } else if (const auto size = reader.size_at(start);
                       size && is_secret_user_info(word.substr(start, *size))) {
                return true;
            }
        }
        if (!http || start < path_end) continue;
        const auto path = std::min(word.find_first_of("/?#", start), word.size());
        path_end = path;
        if (path == word.size() || word[path] != '/') continue;
        path_end = std::min(word.find_first_of("?#", path), word.size());
        if (has_token_run(word.substr(path, path_end - path), is_path_word_char, is_token_word))
            return true;
    }
    return false;
}

}  // namespace

bool has_address_secret(std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = word_end(text, start);
        if (word_has_address_secret(text.substr(start, end - start))) return true;
        start = past_white_space(text, end);
    }
    return false;
}

}  // namespace zolm::features::secret_forms
