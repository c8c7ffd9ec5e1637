#pragma once
// Where the program keeps its files: the roaming data root (profile list and one folder per
// profile), the local cache root (caches that can be rebuilt from Azure) and a profile's folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace zolm::records {

// $XDG_CONFIG_HOME/zolm-monitor, else ~/.config/zolm-monitor, else ./zolm-monitor.
std::filesystem::path app_data_root();

// $XDG_CACHE_HOME/zolm-monitor, else ~/.cache/zolm-monitor, else ./zolm-monitor.
std::filesystem::path local_cache_root();

// True when `name` can stand as one folder name below a root: not empty, not "." or "..", and
// holding no path separator, NUL or other control character.
bool is_safe_path_component(std::string_view name);

// The profile's folder "{subscription}_{resource_group}_{app_name}" below the roaming data root,
// as text. Empty text when any of the three would lead outside the root (a separator, ".", "..",
// NUL or a control character): every loader and writer then reads and writes nothing.
// An empty field is allowed ("s1__app1").
std::string profile_data_dir(std::string_view subscription, std::string_view resource_group,
                             std::string_view app_name);

}  // namespace zolm::records
