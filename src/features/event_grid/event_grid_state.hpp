#pragma once
// What the Event Grid panel shows of one environment (a subscription's resource group), as plain
// values: the topology, and what of it could not be listed. A failed listing is kept as its error
// text beside the lists, so the view says "failed" rather than "none".

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/az_config.hpp"
#include "records/event_grid.hpp"

namespace zolm::features {

struct EgEnvironment {
    std::vector<records::TopicWithSubs> topics;
    std::vector<records::SysTopicWithSubs> sys_topics;
    std::optional<std::string> topics_error;      // the custom-topic listing failed
    std::optional<std::string> sys_topics_error;  // the system-topic listing failed
    // Card key (see eg_topic_key / eg_system_topic_key) -> why its subscriptions are not listed.
    std::map<std::string, std::string> subscription_errors;

    bool operator==(const EgEnvironment&) const = default;
};

// A card's key in the open-card signal: a custom topic by its name, a system topic by "sys:"
// and its name, so the two kinds never share a key.
std::string eg_topic_key(const records::EventGridTopic& topic);
std::string eg_system_topic_key(const records::EventGridSystemTopic& topic);

// The icon of a subscription's destination, by its endpoint type.
std::string_view eg_destination_icon(std::string_view destination_type);

// "{} subscriptions" (plural for every number).
std::string eg_subscription_count(std::size_t count);

// The saved profiles other than the panel's own: a profile stays unless both its subscription and
// its resource group equal the panel's. File order is kept.
std::vector<records::AzConfig> exclude_current_profile(std::vector<records::AzConfig> profiles,
                                                       std::string_view subscription,
                                                       std::string_view resource_group);

// A profile in the compare list: its label, or "{resource group} / {app}" without one.
std::string eg_candidate_label(const records::AzConfig& profile);

// For each profile of the compare list, whether another one shows the same label and resource
// group: such rows name their subscription in a title, so they can be told apart.
std::vector<bool> eg_candidates_alike(const std::vector<records::AzConfig>& candidates);

}  // namespace zolm::features
