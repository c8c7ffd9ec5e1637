/*
 * Reads and writes the saved profiles as one JSON document; loading and saving both take their
 * path from profile_list_path(), so they always work on the same file.
 */
#include "records/az_config.hpp"

#include "records/data_folders.hpp"
#include "records/document_file.hpp"

namespace zolm::records {

Result<std::vector<AzConfig>> deserialize_profile_list(std::string_view json) {
    return read_json<std::vector<AzConfig>>(json);
}

std::filesystem::path profile_list_path() {
    return app_data_root() / "profiles.json";
}

std::vector<AzConfig> load_profile_list() {
    return load_document<std::vector<AzConfig>>(profile_list_path());
}

void save_profile_list(const std::vector<AzConfig>& profiles) {
    save_document(profile_list_path(), profiles, JsonStyle::Pretty);
}

}  // namespace zolm::records
