#pragma once
// The Event Grid topology of a resource group (custom topics, system topics, their subscriptions
// and filters) and its local cache file `eg_{key}.json`, written compact.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_codec.hpp"

namespace zolm::records {

struct EventGridTopic {
    std::string name;
    std::string id;
    std::string endpoint;

    bool operator==(const EventGridTopic&) const = default;
};

struct EventGridSystemTopic {
    std::string name;
    std::string id;
    std::string source;
    std::string topic_type;

    bool operator==(const EventGridSystemTopic&) const = default;
};

struct EventGridFilter {
    std::string key;
    std::string operator_;  // JSON key "operator"
    std::vector<std::string> values;

    bool operator==(const EventGridFilter&) const = default;
};

struct EventGridSubscription {
    std::string name;
    std::string destination_type;
    std::string destination_queue;
    std::vector<EventGridFilter> filters;
    // The kind of managed identity it delivers with ("SystemAssigned", "UserAssigned"); empty when
    // it delivers without one.
    std::string delivery_identity;

    bool operator==(const EventGridSubscription&) const = default;
};

struct TopicWithSubs {
    EventGridTopic topic;
    std::vector<EventGridSubscription> subscriptions;

    bool operator==(const TopicWithSubs&) const = default;
};

struct SysTopicWithSubs {
    EventGridSystemTopic topic;
    std::vector<EventGridSubscription> subscriptions;

    bool operator==(const SysTopicWithSubs&) const = default;
};

struct EgCache {
    std::vector<TopicWithSubs> topics;
    std::vector<SysTopicWithSubs> sys_topics;

    bool operator==(const EgCache&) const = default;
};

template <>
struct RecordSchema<EventGridTopic> {
    static constexpr std::string_view name = "EventGridTopic";
    static constexpr auto fields = std::tuple{
        required("name", &EventGridTopic::name),
        required("id", &EventGridTopic::id),
        required("endpoint", &EventGridTopic::endpoint),
    };
};

template <>
struct RecordSchema<EventGridSystemTopic> {
    static constexpr std::string_view name = "EventGridSystemTopic";
    static constexpr auto fields = std::tuple{
        required("name", &EventGridSystemTopic::name),
        required("id", &EventGridSystemTopic::id),
        required("source", &EventGridSystemTopic::source),
        required("topic_type", &EventGridSystemTopic::topic_type),
    };
};

template <>
struct RecordSchema<EventGridFilter> {
    static constexpr std::string_view name = "EventGridFilter";
    static constexpr auto fields = std::tuple{
        required("key", &EventGridFilter::key),
        required("operator", &EventGridFilter::operator_),
        required("values", &EventGridFilter::values),
    };
};

template <>
struct RecordSchema<EventGridSubscription> {
    static constexpr std::string_view name = "EventGridSubscription";
    static constexpr auto fields = std::tuple{
        required("name", &EventGridSubscription::name),
        required("destination_type", &EventGridSubscription::destination_type),
        required("destination_queue", &EventGridSubscription::destination_queue),
        required("filters", &EventGridSubscription::filters),
        defaulted("delivery_identity", &EventGridSubscription::delivery_identity),
    };
};

template <>
struct RecordSchema<TopicWithSubs> {
    static constexpr std::string_view name = "TopicWithSubs";
    static constexpr auto fields = std::tuple{
        required("topic", &TopicWithSubs::topic),
        required("subscriptions", &TopicWithSubs::subscriptions),
    };
};

template <>
struct RecordSchema<SysTopicWithSubs> {
    static constexpr std::string_view name = "SysTopicWithSubs";
    static constexpr auto fields = std::tuple{
        required("topic", &SysTopicWithSubs::topic),
        required("subscriptions", &SysTopicWithSubs::subscriptions),
    };
};

template <>
struct RecordSchema<EgCache> {
    static constexpr std::string_view name = "EgCache";
    static constexpr auto fields = std::tuple{
        required("topics", &EgCache::topics),
        required("sys_topics", &EgCache::sys_topics),
    };
};

inline Result<EgCache> deserialize_eg_cache(std::string_view json) {
    return read_json<EgCache>(json);
}

// The key of one resource group's topology: the subscription and the resource group, so the same
// group name in two subscriptions keeps two files. (Files keyed by the resource group alone are
// no longer looked up: their first load under the new key is one miss.)
std::string eg_cache_key(std::string_view subscription, std::string_view resource_group);

// `eg_{key}.json` in the local cache root, with "/", ":" and "\" of the key turned into "_".
std::filesystem::path eg_cache_path(std::string_view key);

// The cached topology; none when the file is missing, unreadable or not one complete cache.
std::optional<EgCache> load_eg_cache(std::string_view key);

// Writes the cache; a file that is there but does not read as one is moved aside first.
void save_eg_cache(std::string_view key, const std::vector<TopicWithSubs>& topics,
                   const std::vector<SysTopicWithSubs>& sys_topics);

// Deletes the cache file; a missing file is fine.
void clear_eg_cache(std::string_view key);

}  // namespace zolm::records
