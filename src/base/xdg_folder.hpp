#pragma once

#include <filesystem>

namespace zolm {

// An XDG base folder: the variable (XDG_CONFIG_HOME, …) when it holds an absolute path, else
// `home_default` (".config", …) below $HOME, else the current folder, as for a known folder the
// system cannot name.
std::filesystem::path xdg_base_folder(const char* variable, const char* home_default);

}  // namespace zolm
