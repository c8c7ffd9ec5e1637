#include "features/common/secret_forms/addresses.hpp"

#include <algorithm>

#include "features/common/secret_forms/chars.hpp"
#include "features/common/url_user_info.hpp"

namespace zolm::features::secret_forms {

namespace {

bool is_http(std::string_view scheme) {
    return equals_lower(scheme, "http") || equals_lower(scheme, "https");
}

// Whether user information ("user:password", "user") holds a password.
bool is_secret_user_info(std::string_view user_info) {
    const auto colon = std::min(user_info.find(':'), user_info.size());
    return colon + 1 < user_info.size();
}

bool word_has_address_secret(std::string_view word) {
    const auto last_at = word.rfind('@');
    if (last_at == std::string_view::npos) return false;
    UserInfoReader reader(word);
    bool other_scheme_read = false;
    for (auto mark = word.find("://"); mark != std::string_view::npos;
         mark = word.find("://", mark + 3)) {
        const std::size_t start = mark + 3;
        if (last_at < start) return false;
        std::size_t scheme = mark;
        while (scheme > 0 && is_scheme_char(word[scheme - 1]))
            --scheme;
        if (!is_http(word.substr(scheme, mark - scheme))) {
            if (!other_scheme_read && is_secret_user_info(word.substr(start, last_at - start)))
                return true;
            other_scheme_read = true;
        } else if (const auto size = reader.size_at(start);
                   size && is_secret_user_info(word.substr(start, *size))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool has_address_secret(std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = run_end(text, start, [](char c) { return !is_white_space(c); });
        if (word_has_address_secret(text.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace zolm::features::secret_forms
