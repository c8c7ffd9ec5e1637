/*
 * Pure helpers that turn records into card keys, icons, labels and filtered profile lists. They
 * share no state, but eg_candidates_alike compares the text made by eg_candidate_label, so a
 * change to that label also changes which rows count as alike.
 */
#include "features/event_grid/event_grid_state.hpp"

#include <fmt/format.h>

namespace zolm::features {

std::string eg_topic_key(const records::EventGridTopic& topic) {
    return topic.name;
}

// A custom and a system topic both named orders get the keys orders and sys:orders.
std::string eg_system_topic_key(const records::EventGridSystemTopic& topic) {
    return "sys:" + topic.name;
}

// The match is a case-sensitive substring, so ServiceBusQueue and ServiceBusTopic share an icon;
// an empty or unknown type gets the pin.
std::string_view eg_destination_icon(std::string_view destination_type) {
    if (destination_type.find("ServiceBus") != std::string_view::npos) return "📨";
    if (destination_type.find("WebHook") != std::string_view::npos) return "🌐";
    if (destination_type.find("StorageQueue") != std::string_view::npos) return "📦";
    return "📌";
}

std::string eg_subscription_count(std::size_t count) {
    return fmt::format("{} subscriptions", count);
}

std::vector<records::AzConfig> exclude_current_profile(std::vector<records::AzConfig> profiles,
                                                       std::string_view subscription,
                                                       std::string_view resource_group) {
    // With the panel on S1 and rgA, both S1 with rgB and S2 with rgA stay.
    std::erase_if(profiles, [&](const records::AzConfig& p) {
        return p.subscription == subscription && p.resource_group == resource_group;
    });
    return profiles;
}

std::string eg_candidate_label(const records::AzConfig& profile) {
    if (!profile.label.empty()) return profile.label;
    return fmt::format("{} / {}", profile.resource_group, profile.app_name);
}

std::vector<bool> eg_candidates_alike(const std::vector<records::AzConfig>& candidates) {
    std::vector<bool> alike(candidates.size(), false);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Each pair is compared once and marks both sides, without stopping at a first match, so
        // three alike rows are all marked.
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            if (candidates[i].resource_group == candidates[j].resource_group &&
                eg_candidate_label(candidates[i]) == eg_candidate_label(candidates[j])) {
                alike[i] = true;
                alike[j] = true;
            }
        }
    }
    return alike;
}

}  // namespace zolm::features
