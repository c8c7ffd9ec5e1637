#pragma once
// Addresses of Azure services. Every name from a profile or from Azure that goes into a path is
// percent-encoded as one segment, so it can never change which resource is addressed.

#include <string>
#include <string_view>

#include "base/text.hpp"

namespace zolm::azure {

inline constexpr std::string_view kArmEndpoint = "https://management.azure.com";
inline constexpr std::string_view kPortalEndpoint = "https://portal.azure.com";

// One path segment built from outside text.
inline std::string seg(std::string_view text) {
    return percent_encode_segment(text);
}

// "/subscriptions/{s}/resourceGroups/{rg}/providers/Microsoft.Web/sites/{site}", encoded.
inline std::string site_path(std::string_view subscription, std::string_view resource_group,
                             std::string_view site) {
    return "/subscriptions/" + seg(subscription) + "/resourceGroups/" + seg(resource_group) +
           "/providers/Microsoft.Web/sites/" + seg(site);
}

}  // namespace zolm::azure
