#pragma once
// Base64 in its standard alphabet, with "=" padding and no line breaks.

#include <string>
#include <string_view>

namespace zolm::services {

std::string base64_encode(std::string_view bytes);

}  // namespace zolm::services
