#pragma once
// The names in one folder, for listings that show what a folder holds (saved requests, payloads,
// templates): one entry the system fails to read costs that entry, never the rest of the listing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zolm {

// The names of the folder's entries (without "." and ".."), in the order the system gives them.
// An entry whose read fails is skipped and the listing goes on after it; a folder that fails
// again and again at one place ends its listing there. None when the folder cannot be opened.
std::optional<std::vector<std::string>> folder_entry_names(const std::filesystem::path& folder);

}  // namespace zolm
