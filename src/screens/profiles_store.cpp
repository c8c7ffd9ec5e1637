#include "screens/profiles_store.hpp"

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

}  // namespace

fs::path profiles_path() {
    return records::profile_list_path();
}

std::vector<records::AzConfig> load_profiles() {
    return records::load_profile_list();
}

void save_profiles(const std::vector<records::AzConfig>& profiles) {
    const fs::path path = profiles_path();
    if (inspect(path) == FileState::Unreadable && !zolm::move_aside_unreadable(path)) return;
    records::save_profile_list(profiles);
}

}  // namespace zolm::screens
