#pragma once
// The texts of the stretches the secret finder finds in a value, in order: what a test compares
// to say exactly what is hidden and what stays readable.

#include <string>
#include <string_view>
#include <vector>

#include "features/secrets/secret_setting.hpp"

namespace zolm::testing {

inline std::vector<std::string> secret_texts(std::string_view name, std::string_view value) {
    std::vector<std::string> texts;
    for (const auto& [from, to] : features::secret_spans(name, value))
        texts.emplace_back(value.substr(from, to - from));
    return texts;
}

}  // namespace zolm::testing
