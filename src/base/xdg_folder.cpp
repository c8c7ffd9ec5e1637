/*
 * Tries the variable, then HOME, then "."; testing the first character for a slash rejects empty
 * and relative values alike.
 */
#include "base/xdg_folder.hpp"

#include <cstdlib>

namespace zolm {

std::filesystem::path xdg_base_folder(const char* variable, const char* home_default) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return std::filesystem::path(home) / home_default;
    }
    return ".";
}

}  // namespace zolm
