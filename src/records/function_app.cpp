/*
 * Binds the snapshot type and one file name to the shared profile document helpers. Loading and
 * saving pass the same three names and kFileName, so a snapshot is looked up where it was saved.
 */
#include "records/function_app.hpp"

#include "records/profile_files.hpp"

namespace zolm::records {

namespace {

constexpr std::string_view kFileName = "functions_cache.json";

}  // namespace

FunctionsSnapshot load_functions_cache(std::string_view subscription,
                                       std::string_view resource_group, std::string_view app_name) {
    return load_profile_document<FunctionsSnapshot>(subscription, resource_group, app_name,
                                                    kFileName);
}

void save_functions_cache(std::string_view subscription, std::string_view resource_group,
                          std::string_view app_name, const FunctionsSnapshot& snapshot) {
    save_profile_document(subscription, resource_group, app_name, kFileName, snapshot);
}

}  // namespace zolm::records
