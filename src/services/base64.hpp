#pragma once
// Base64 in its standard alphabet, with "=" padding and no line breaks.

#include <optional>
#include <string>
#include <string_view>

namespace zolm::services {

std::string base64_encode(std::string_view bytes);

// The bytes a text in the standard alphabet stands for, its "=" padding there or left out; none
// for a text holding any other character, padding where it cannot stand, or a length no encoding
// has.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zolm::services
