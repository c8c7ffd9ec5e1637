#pragma once
// The text of each stretch the secret rule finds in a value, for the tests that say exactly what
// it hides.

#include <string>
#include <string_view>
#include <vector>

#include "features/secrets/secret_setting.hpp"

namespace zolm::testing {

// The text of each stretch `secret_spans` finds in the value under the name.
inline std::vector<std::string> secret_texts(std::string_view name, std::string_view value) {
    std::vector<std::string> texts;
    for (const auto& [from, to] : features::secret_spans(name, value))
        texts.emplace_back(value.substr(from, to - from));
    return texts;
}

}  // namespace zolm::testing
