#pragma once
// Small records stored or fetched by other parts of the program: the update feed document, the
// API Management instance used for subscription keys, and one saved HTTP request.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/record_codec.hpp"

namespace zolm::records {

struct LatestJson {
    std::string version;
    std::string tag;

    bool operator==(const LatestJson&) const = default;
};

struct ApimConfig {
    std::string resource_group;
    std::string service_name;

    bool operator==(const ApimConfig&) const = default;
};

struct SavedRequest {
    std::string method;
    std::string url;
    // (name, value) in the panel's row order, duplicates kept; JSON: [[name, value], ...]
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    bool operator==(const SavedRequest&) const = default;
};

template <>
struct RecordSchema<LatestJson> {
    static constexpr std::string_view name = "LatestJson";
    static constexpr auto fields = std::tuple{
        required("version", &LatestJson::version),
        required("tag", &LatestJson::tag),
    };
};

template <>
struct RecordSchema<ApimConfig> {
    static constexpr std::string_view name = "ApimConfig";
    static constexpr auto fields = std::tuple{
        required("resource_group", &ApimConfig::resource_group),
        required("service_name", &ApimConfig::service_name),
    };
};

template <>
struct RecordSchema<SavedRequest> {
    static constexpr std::string_view name = "SavedRequest";
    static constexpr auto fields = std::tuple{
        required("method", &SavedRequest::method),
        required("url", &SavedRequest::url),
        required("headers", &SavedRequest::headers),
        required("body", &SavedRequest::body),
    };
};

}  // namespace zolm::records
