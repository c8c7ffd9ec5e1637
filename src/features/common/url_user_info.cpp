#include "features/common/url_user_info.hpp"

#include <algorithm>

namespace zolm::features {

std::optional<std::size_t> url_user_info_size(std::string_view address) {
    const auto cut = std::min(address.find_first_of("/?#"), address.size());
    const auto authority = address.substr(0, cut);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) return at;
    const auto colon = authority.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // A port is one digit or more: "user:/pass@host" holds a password that starts with "/".
    const auto port = authority.substr(colon + 1);
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos) {
        return std::nullopt;
    }
    const auto at = address.find('@', cut);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

}  // namespace zolm::features
