#pragma once

#include <string>
#include <string_view>

namespace zolm::services {

// The full Unicode lower-case mapping of well-formed UTF-8 text. Text that is not well-formed
// UTF-8 has only A-Z lowered, every other byte kept as it is.
std::string unicode_lower(std::string_view text);
// The full Unicode upper-case mapping ("ß" becomes "SS"), with the same rule for other text.
std::string unicode_upper(std::string_view text);

}  // namespace zolm::services
