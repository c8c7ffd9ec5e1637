#include "screens/profiles_store.hpp"

#include <string>

#include <fmt/format.h>

#include "base/text.hpp"
#include "records/document_file.hpp"

namespace zolm::screens {

namespace fs = std::filesystem;

namespace {

enum class FileState { Missing, ProfileList, Unreadable };

FileState inspect(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found) return FileState::Missing;
    // A folder we cannot look into is as good as unreadable: the write would fail anyway.
    if (ec) return FileState::Unreadable;
    const auto text = records::read_text_file(path);
    if (!text) return FileState::Unreadable;
    // Blank text holds no profiles, so there is nothing to keep.
    if (trim(*text).empty()) return FileState::ProfileList;
    return records::deserialize_profile_list(*text) ? FileState::ProfileList
                                                    : FileState::Unreadable;
}

bool move_aside(const fs::path& path) {
    const fs::path first = unreadable_copy_path(path, std::time(nullptr));
    fs::path target = first;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
        if (n > 100) return false;
        target = first;
        target += fmt::format("-{}", n);
    }
    fs::rename(path, target, ec);
    return !ec;
}

}  // namespace

fs::path profiles_path() {
    return records::profile_list_path();
}

std::vector<records::AzConfig> load_profiles() {
    return records::load_profile_list();
}

void save_profiles(const std::vector<records::AzConfig>& profiles) {
    const fs::path path = profiles_path();
    if (inspect(path) == FileState::Unreadable && !move_aside(path)) return;
    records::save_profile_list(profiles);
}

fs::path unreadable_copy_path(const fs::path& file, std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path copy = file;
    copy += std::string(".unreadable-") + stamp;
    return copy;
}

}  // namespace zolm::screens
