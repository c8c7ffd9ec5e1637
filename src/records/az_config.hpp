#pragma once
// A profile: the Azure resources one monitoring window works on, and the saved profile list.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "records/record_codec.hpp"

namespace zolm::records {

struct AzConfig {
    std::string subscription;
    std::string resource_group;
    std::string app_name;
    std::string sb_namespace;
    std::string tenant;
    std::string label;
    std::string local_dir;
    std::string app_config_store;
    std::string devops_org;
    std::string devops_project;

    bool operator==(const AzConfig&) const = default;
};

template <>
struct RecordSchema<AzConfig> {
    static constexpr std::string_view name = "AzConfig";
    static constexpr auto fields = std::tuple{
        required("subscription", &AzConfig::subscription),
        required("resource_group", &AzConfig::resource_group),
        required("app_name", &AzConfig::app_name),
        required("sb_namespace", &AzConfig::sb_namespace),
        defaulted("tenant", &AzConfig::tenant),
        defaulted("label", &AzConfig::label),
        defaulted("local_dir", &AzConfig::local_dir),
        defaulted("app_config_store", &AzConfig::app_config_store),
        defaulted("devops_org", &AzConfig::devops_org),
        defaulted("devops_project", &AzConfig::devops_project),
    };
};

// The profile list as the file holds it: one pretty JSON array, "[]" when empty.
Result<std::vector<AzConfig>> deserialize_profile_list(std::string_view json);

// "profiles.json" in the roaming data root.
std::filesystem::path profile_list_path();

// The saved profiles; the empty list when the file is missing, unreadable or malformed.
std::vector<AzConfig> load_profile_list();

// Replaces the saved profiles; failures are ignored, the caller keeps its list.
void save_profile_list(const std::vector<AzConfig>& profiles);

}  // namespace zolm::records
