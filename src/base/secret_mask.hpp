#pragma once

#include <string_view>

namespace zolm {

// What a secret (a key, a signature, a hidden setting value) is shown as wherever it would be
// written out: the same text whatever the secret, so neither its length nor any part shows.
inline constexpr std::string_view kSecretMask = "••••••••";

}  // namespace zolm
