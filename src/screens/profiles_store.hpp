#pragma once
// The saved profiles of the welcome screen: "profiles.json" in the roaming data root, read once
// when a welcome screen is created and written whole after each change of its list.

#include <filesystem>
#include <vector>

#include "records/az_config.hpp"

namespace zolm::screens {

std::filesystem::path profiles_path();

// The saved list; the empty list when the file is missing, unreadable or malformed.
std::vector<records::AzConfig> load_profiles();

// Writes the list as the file's whole content; failures are silent. A file that is there but
// does not read as a profile list (hand-edited, written by a newer version, damaged) is first
// renamed aside (`zolm::move_aside_unreadable`), and when that fails nothing is written: the list
// that reads as empty must never be saved over the profiles it could not show.
void save_profiles(const std::vector<records::AzConfig>& profiles);

}  // namespace zolm::screens
