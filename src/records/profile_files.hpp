#pragma once
// Cache documents that live in a profile's folder and are addressed by the profile's three keys.
// A file that is there but does not read is moved aside before the next save, never written over.

#include <filesystem>
#include <string_view>

#include "records/data_folders.hpp"
#include "records/document_file.hpp"

namespace zolm::records {

// The file `name` in the profile's folder; empty when the profile's keys cannot name a folder.
inline std::filesystem::path profile_file(std::string_view subscription,
                                          std::string_view resource_group,
                                          std::string_view app_name, std::string_view name) {
    const auto folder = profile_data_dir(subscription, resource_group, app_name);
    if (folder.empty()) return {};
    return std::filesystem::path(folder) / name;
}

template <class T>
T load_profile_document(std::string_view subscription, std::string_view resource_group,
                        std::string_view app_name, std::string_view name) {
    const auto path = profile_file(subscription, resource_group, app_name, name);
    return path.empty() ? T{} : load_document<T>(path);
}

template <class T>
void save_profile_document(std::string_view subscription, std::string_view resource_group,
                           std::string_view app_name, std::string_view name, const T& document) {
    const auto path = profile_file(subscription, resource_group, app_name, name);
    if (!path.empty()) save_document_keeping_unreadable(path, document, JsonStyle::Pretty);
}

}  // namespace zolm::records
