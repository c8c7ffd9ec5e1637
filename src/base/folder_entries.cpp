#include "base/folder_entries.hpp"

#include <dirent.h>

#include <cerrno>
#include <string_view>

namespace zolm {

namespace {

// Failed reads in a row after which a folder is taken to fail at one place for good.
constexpr int kFailedReadsInARow = 8;

}  // namespace

std::optional<std::vector<std::string>> folder_entry_names(const std::filesystem::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    int failed_in_a_row = 0;
    while (failed_in_a_row < kFailedReadsInARow) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno == 0) break;  // the end
            ++failed_in_a_row;
            continue;
        }
        failed_in_a_row = 0;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace zolm
