/*
 * Turns the two XDG base folders and a profile's three names into paths. Each name is checked on
 * its own before the three are joined, so the result stays a single folder directly below the data
 * root.
 */
#include "records/data_folders.hpp"

#include <fmt/format.h>

#include "base/xdg_folder.hpp"

namespace zolm::records {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderName = "zolm-monitor";

// Bytes from 0x80 up pass, so UTF-8 names are allowed; as a signed char they would compare below
// 0x20.
bool is_unsafe_char(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}

}  // namespace

fs::path app_data_root() {
    return xdg_base_folder("XDG_CONFIG_HOME", ".config") / kFolderName;
}

fs::path local_cache_root() {
    return xdg_base_folder("XDG_CACHE_HOME", ".cache") / kFolderName;
}

bool is_safe_path_component(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (is_unsafe_char(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string profile_data_dir(std::string_view subscription, std::string_view resource_group,
                             std::string_view app_name) {
    for (const auto part : {subscription, resource_group, app_name}) {
        // Empty parts are fine: they only add nothing between the underscores.
        if (!part.empty() && !is_safe_path_component(part)) return {};
    }
    // Both underscores stay when parts are empty: three empty parts give "__", not the root
    // itself.
    const auto folder = fmt::format("{}_{}_{}", subscription, resource_group, app_name);
    return (app_data_root() / folder).string();
}

}  // namespace zolm::records
