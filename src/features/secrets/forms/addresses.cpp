#include "features/secrets/forms/addresses.hpp"

#include <algorithm>

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/tokens.hpp"
#include "features/secrets/url_user_info.hpp"
#include "features/secrets/webhook_addresses.hpp"

namespace zolm::features::secret_forms {

namespace {

// Whether the scheme before the "://" at `mark`, the run of scheme characters right before it, is
// http or https: only the letters of those are read back, not a long run of other characters.
bool is_http_before(std::string_view word, std::size_t mark) {
    const std::string_view before = word.substr(0, mark);
    const std::size_t size = ends_in_lower(before, "https")  ? 5
                             : ends_in_lower(before, "http") ? 4
                                                             : 0;
    return size > 0 && (size == mark || !is_scheme_char(word[mark - size - 1]));
}

// Finds the runs of the characters that `is_part` takes, in the text, that `is_token` takes; the
// text stands at `at`.
template <typename Part, typename Token>
void find_token_runs(std::string_view text, std::size_t at, Part is_part, Token is_token,
                     Spans& found) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && is_part(text[i])) continue;
        if (i > start && is_token(text.substr(start, i - start)))
            found.emplace_back(at + start, at + i);
        start = i + 1;
    }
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

// Finds the secrets of user information ("user:password", "user") that stands at `at`: its
// password, and the words of its user with the make of a token.
void find_user_info_secrets(std::string_view user_info, std::size_t at, Spans& found) {
    const auto colon = std::min(user_info.find(':'), user_info.size());
    if (colon + 1 < user_info.size() && !is_placeholder(user_info.substr(colon + 1)))
        found.emplace_back(at + colon + 1, at + user_info.size());
    find_token_runs(user_info.substr(0, colon), at, is_letter_or_digit, is_token_user_word, found);
}

// The host of an address's authority (what stands between "://" and its path): past its last
// "@", without its port.
std::string_view authority_host(std::string_view authority) {
    authority.remove_prefix(std::min(authority.rfind('@') + 1, authority.size()));
    if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

// Finds the secrets of the addresses in a word that stands at `at`.
void find_word_address_secrets(std::string_view word, std::size_t at, Spans& found) {
    const auto last_at = find_last_of(word, 0, word.size(), '@', '@');
    UserInfoReader reader(word);
    bool other_scheme_read = false;
    std::size_t path_end = 0;  // where the last path read ends
    for (auto mark = find_text(word, "://", 0); mark != std::string_view::npos;
         mark = find_text(word, "://", mark + 3)) {
        const std::size_t start = mark + 3;
        const bool http = is_http_before(word, mark);
        if (last_at != std::string_view::npos && start <= last_at) {
            if (!http) {
                if (!other_scheme_read)
                    find_user_info_secrets(word.substr(start, last_at - start), at + start, found);
                other_scheme_read = true;
            } else if (const auto size = reader.size_at(start)) {
                find_user_info_secrets(word.substr(start, *size), at + start, found);
            }
        }
        if (!http || start < path_end) continue;
        const auto path = std::min(word.find_first_of("/?#", start), word.size());
        path_end = path;
        if (path == word.size() || word[path] != '/') continue;
        path_end = std::min(word.find_first_of("?#", path), word.size());
        const auto path_text = word.substr(path, path_end - path);
        find_token_runs(path_text, at + path, is_path_word_char, is_token_word, found);
        const auto host = authority_host(word.substr(start, path - start));
        for (const auto& [from, to] : webhook_key_segments(host, path_text))
            found.emplace_back(at + path + from, at + path + to);
    }
}

}  // namespace

void find_address_secrets(std::string_view text, Spans& found) {
    // Only a word with a "://" holds an address: each such word is read, found from its first
    // "://", and the words between are passed over.
    std::size_t read = 0;  // where the last word read ends
    for (std::size_t mark = find_text(text, "://", 0); mark != std::string_view::npos;
         mark = find_text(text, "://", read)) {
        const std::size_t start = word_start(text, mark, read);
        read = word_end(text, mark);
        find_word_address_secrets(text.substr(start, read - start), start, found);
    }
}

}  // namespace zolm::features::secret_forms
