/*
 * Turns a few names into az calls and their answers into plain values or error texts. Each look-up
 * first checks its names and returns a refusal without starting az, then hands a lambda that owns
 * its strings to run_az_with_timeout. A caller that knows just the service starts with
 * find_apim_resource_group, passes the group to list_apim_subscriptions, and passes the name of a
 * listed entry to fetch_apim_subscription_key. The last two share service_path and rest_json, and
 * no state is kept between calls.
 */
#include "services/azure/api_management.hpp"

#include <fmt/format.h>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "services/azure/arm.hpp"

namespace zolm::azure {

namespace {

// Goes into both REST addresses built below, since Azure Resource Manager refuses a request
// without an api-version. The member names read from the answers have to fit this version.
constexpr std::string_view kApiVersion = "2022-08-01";

// Plain range checks also work for a negative char, which std::isxdigit must not be given.
bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Why a name may not be used, empty when it may. The refusal says what is wrong without quoting
// the name: a field may hold anything pasted into it.
std::string refusal(std::string_view subscription, std::string_view resource_group,
                    std::string_view service_name) {
    if (!is_subscription_id(subscription)) {
        return "Refused: the subscription is not a subscription id (8-4-4-4-12 hexadecimal "
               "digits).";
    }
    // An empty group passes here because find_apim_resource_group calls this before the group is
    // known. Look-ups that put the group in an address go through service_refusal, which turns an
    // empty one down first.
    if (!resource_group.empty() && !is_resource_group_name(resource_group)) {
        return "Refused: the resource group is not a valid resource group name (1-90 letters, "
               "digits, '_', '-', '.', '(' and ')', not ending with '.').";
    }
    if (!is_apim_service_name(service_name)) {
        return "Refused: the service name is not a valid API Management service name (1-50 "
               "letters, digits and hyphens, starting with a letter).";
    }
    return {};
}

// The same for a look-up of the service itself, which needs its resource group.
std::string service_refusal(std::string_view subscription, std::string_view resource_group,
                            std::string_view service_name) {
    if (resource_group.empty()) return "Refused: the resource group is empty.";
    return refusal(subscription, resource_group, service_name);
}

std::string service_path(std::string_view subscription, std::string_view resource_group,
                         std::string_view service_name) {
    // A group name may hold non-ASCII letters, which a URL cannot carry raw, so seg is needed even
    // after the names passed their checks.
    return std::string(kArmEndpoint) + "/subscriptions/" + seg(subscription) + "/resourceGroups/" +
           seg(resource_group) + "/providers/Microsoft.ApiManagement/service/" + seg(service_name);
}

// az rest adds the token of the signed-in account itself, so none is handled here. A failed az run
// returns its error text unchanged, while output that is not JSON gives an error starting with
// `bad_json`, which tells the reader which request it was.
Result<nlohmann::json> rest_json(std::string method, std::string url, std::string_view bad_json) {
    auto text = run_az_text(
        {"rest", "--method", std::move(method), "--url", std::move(url), "--output", "json"},
        "az rest failed", Stderr::AsIs);
    if (!text) return Error{text.error()};
    try {
        return nlohmann::json::parse(text.value());
    } catch (const nlohmann::json::parse_error& error) {
        // Only the place: the parser's own message quotes the answer, which may hold a key.
        return Error{fmt::format("{}: not JSON (at byte {})", bad_json, error.byte)};
    }
}

}  // namespace

bool is_apim_service_name(std::string_view name) {
    if (name.empty() || name.size() > 50) return false;
    const char first = name.front();
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
    for (const char c : name) {
        if (!is_ascii_alnum(c) && c != '-') return false;
    }
    return name.back() != '-';
}

bool is_resource_group_name(std::string_view name) {
    if (name.empty() || name.size() > 90 || name.back() == '.') return false;
    for (const char c : name) {
        // Bytes from 0x80 up belong to non-ASCII letters; the cast matters where char is signed,
        // as 0xC3 would compare as -61. Whether they form whole characters is left to
        // is_valid_utf8 at the end.
        const bool allowed = is_ascii_alnum(c) || c == '_' || c == '-' || c == '.' || c == '(' ||
                             c == ')' || static_cast<unsigned char>(c) >= 0x80;
        if (!allowed) return false;
    }
    return is_valid_utf8(name);
}

bool is_subscription_id(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 8+1+4 = 13, 18 and 23, and leave
        // 24 to 35 for the last group, 36 characters in all.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? id[i] != '-' : !is_hex(id[i])) return false;
    }
    return true;
}

Result<std::string> find_apim_resource_group(std::string_view subscription,
                                             std::string_view service_name,
                                             std::chrono::seconds limit) {
    if (auto refused = refusal(subscription, {}, service_name); !refused.empty()) {
        return Error{refused};
    }
    return run_az_with_timeout(
        [subscription = std::string(subscription),
         service_name = std::string(service_name)]() -> Result<std::string> {
            // The query keeps services of exactly this name and takes the group of the first.
            // is_apim_service_name admits no quote, so the name cannot end the quoted literal it
            // sits in. An empty answer means no match and becomes an error below.
            auto text = run_az_text(
                {"resource", "list", "--subscription", subscription, "--resource-type",
                 "Microsoft.ApiManagement/service", "--query",
                 fmt::format("[?name=='{}'] | [0].resourceGroup", service_name), "--output", "tsv"},
                "az resource list failed", Stderr::AsIs);
            if (!text) return Error{text.error()};
            const auto group = trim(text.value());
            if (group.empty()) {
                return Error{"No APIM service of that name found in this subscription"};
            }
            // Anything else (a proxy's page, a warning) must not become a path segment later.
            if (!is_resource_group_name(group)) {
                return Error{"az resource list gave no resource group name: unexpected answer"};
            }
            return std::string(group);
        },
        limit);
}

Result<std::vector<ApimSubscription>> list_apim_subscriptions(std::string_view subscription,
                                                              std::string_view resource_group,
                                                              std::string_view service_name,
                                                              std::chrono::seconds limit) {
    if (auto refused = service_refusal(subscription, resource_group, service_name);
        !refused.empty()) {
        return Error{refused};
    }
    auto url = fmt::format("{}/subscriptions?api-version={}",
                           service_path(subscription, resource_group, service_name), kApiVersion);
    return run_az_with_timeout(
        [url = std::move(url)]() -> Result<std::vector<ApimSubscription>> {
            auto document = rest_json("GET", url, "bad JSON from listing APIM subscriptions");
            if (!document) return Error{document.error()};
            std::vector<ApimSubscription> out;
            // find gives end() for a missing member and also for JSON that is no object, so an
            // answer without a "value" array yields an empty list, not an error.
            const auto value = document.value().find("value");
            if (value != document.value().end() && value->is_array()) {
                for (const auto& element : *value)
                    out.push_back(apim_subscription_from_json(element));
            }
            return out;
        },
        limit);
}

Result<std::string> fetch_apim_subscription_key(std::string_view subscription,
                                                std::string_view resource_group,
                                                std::string_view service_name,
                                                std::string_view subscription_name,
                                                std::chrono::seconds limit) {
    if (auto refused = service_refusal(subscription, resource_group, service_name);
        !refused.empty()) {
        return Error{refused};
    }
    // This name is held to no naming rule, just required: without it the path would have an empty
    // segment. seg encodes whatever it holds.
    if (subscription_name.empty()) return Error{"Refused: the subscription name is empty."};
    auto url = fmt::format("{}/subscriptions/{}/listSecrets?api-version={}",
                           service_path(subscription, resource_group, service_name),
                           seg(subscription_name), kApiVersion);
    return run_az_with_timeout(
        [url = std::move(url)]() -> Result<std::string> {
            auto document = rest_json("POST", url, "bad JSON from listSecrets");
            if (!document) return Error{document.error()};
            // The error names the missing member and leaves out the answer, which may hold the
            // other key.
            const auto key = document.value().find("primaryKey");
            if (key == document.value().end() || !key->is_string()) {
                return Error{"primaryKey not found in listSecrets response"};
            }
            return key->get<std::string>();
        },
        limit);
}

ApimSubscription apim_subscription_from_json(const nlohmann::json& element) {
    ApimSubscription out;
    if (!element.is_object()) return out;
    if (const auto name = element.find("name"); name != element.end() && name->is_string()) {
        out.name = name->get<std::string>();
    }
    // The fallback goes in first, so the early returns below leave the name as the label.
    out.display_name = out.name;
    const auto properties = element.find("properties");
    if (properties == element.end() || !properties->is_object()) return out;
    if (const auto shown = properties->find("displayName");
        shown != properties->end() && shown->is_string() &&
        !shown->get_ref<const std::string&>().empty()) {
        out.display_name = shown->get<std::string>();
        return out;
    }
    // Reached when displayName is missing, not text or empty. A scope ending in
    // "/products/starter" gives "starter"; one ending in a slash gives an empty part, and the name
    // stays as the label.
    if (const auto scope = properties->find("scope");
        scope != properties->end() && scope->is_string()) {
        const auto& text = scope->get_ref<const std::string&>();
        const auto slash = text.rfind('/');
        auto last = slash == std::string::npos ? text : text.substr(slash + 1);
        if (!last.empty()) out.display_name = std::move(last);
    }
    return out;
}

}  // namespace zolm::azure
