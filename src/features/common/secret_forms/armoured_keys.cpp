#include "features/common/secret_forms/armoured_keys.hpp"

#include "features/common/secret_forms/chars.hpp"

namespace zolm::features::secret_forms {

bool has_private_key_armour(std::string_view lower) {
    constexpr std::string_view kOpening = "-----begin ";
    constexpr std::string_view kDashes = "-----";
    for (auto begin = lower.find(kOpening); begin != std::string_view::npos;
         begin = lower.find(kOpening, begin + kOpening.size())) {
        const std::size_t label = begin + kOpening.size();
        std::size_t end = label;
        while (end < lower.size() && !is_line_end(lower[end]) && lower[end] != '-')
            ++end;
        if (lower.substr(end).starts_with(kDashes) &&
            lower.substr(label, end - label).find("private key") != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace zolm::features::secret_forms
