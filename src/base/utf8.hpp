#pragma once

#include <string>
#include <string_view>

namespace zolm {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD (as child-process output is read).
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace zolm
