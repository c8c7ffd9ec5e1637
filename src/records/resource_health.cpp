/*
 * Keeps a profile's last resource listing on disk by handing the profile's three names, one fixed
 * file name and the ResourceHealthSnapshot type to the shared profile-document helpers.
 */
#include "records/resource_health.hpp"

#include "records/profile_files.hpp"

namespace zolm::records {

namespace {

// Both functions must pass the same name, or a load would miss what a save wrote.
constexpr std::string_view kFileName = "resource_health_cache.json";

}  // namespace

ResourceHealthSnapshot load_resource_health_cache(std::string_view subscription,
                                                  std::string_view resource_group,
                                                  std::string_view app_name) {
    return load_profile_document<ResourceHealthSnapshot>(subscription, resource_group, app_name,
                                                         kFileName);
}

void save_resource_health_cache(std::string_view subscription, std::string_view resource_group,
                                std::string_view app_name, const ResourceHealthSnapshot& snapshot) {
    save_profile_document(subscription, resource_group, app_name, kFileName, snapshot);
}

}  // namespace zolm::records
