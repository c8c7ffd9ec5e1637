/*
 * Reads Service Bus management data by running az and picking fields from its output, and takes
 * connection strings apart as plain text without running anything. The string that
 * get_sb_connection_string returns can go to parse_sb_connection_string, which splits it and then
 * insists on a host and a key. Splitting and masking use the same key prefix, so they agree on
 * where a key begins. No state is shared between calls.
 */
#include "services/azure/service_bus_admin.hpp"

#include <nlohmann/json.hpp>

#include "base/secret_mask.hpp"
#include "base/text.hpp"
#include "services/azure/az_runner.hpp"
#include "services/azure/json_fields.hpp"
#include "services/azure/workflows.hpp"

namespace zolm::azure {

using nlohmann::json;

namespace {

constexpr std::string_view kEndpointPrefix = "Endpoint=sb://";
constexpr std::string_view kKeyNamePrefix = "SharedAccessKeyName=";
// The equals sign is part of the prefix for a reason: without it "SharedAccessKey" would also
// match the start of "SharedAccessKeyName=", and redact_sb_keys would mask from inside that
// field's name.
constexpr std::string_view kKeyPrefix = "SharedAccessKey=";

// "--subscription S" when the profile names one.
void with_subscription(std::vector<std::string>& arguments, std::string_view subscription) {
    if (subscription.empty()) return;
    arguments.emplace_back("--subscription");
    arguments.emplace_back(subscription);
}

}  // namespace

Result<QueueCounts> get_queue_counts(std::string_view subscription, std::string_view namespace_name,
                                     std::string_view resource_group, std::string_view queue) {
    std::vector<std::string> arguments{"servicebus", "queue", "show"};
    with_subscription(arguments, subscription);
    arguments.insert(arguments.end(), {"--namespace-name", std::string(namespace_name),
                                       "--resource-group", std::string(resource_group), "--name",
                                       std::string(queue), "--output", "json"});
    auto document = run_az_json(std::move(arguments), "az sb failed", Stderr::AsIs);
    if (!document) return Error{document.error()};
    QueueCounts counts{std::string(queue)};
    // Only a whole number within the signed 64-bit range counts; anything else reads as none.
    const json& doc = document.value();
    // Each count falls back on its own, so a partial answer is still a success: with only an
    // activeMessageCount of 7 in countDetails, active is 7 and the other two are 0. A caller
    // cannot tell such a 0 from a real one.
    counts.active = json_int64_at(doc, {"countDetails", "activeMessageCount"}).value_or(0);
    counts.dead_letter = json_int64_at(doc, {"countDetails", "deadLetterMessageCount"}).value_or(0);
    counts.scheduled = json_int64_at(doc, {"countDetails", "scheduledMessageCount"}).value_or(0);
    return counts;
}

Result<std::vector<std::string>> list_sb_namespaces(std::string_view subscription,
                                                    std::string_view resource_group) {
    auto document =
        run_az_json({"servicebus", "namespace", "list", "--subscription", std::string(subscription),
                     "--resource-group", std::string(resource_group), "--output", "json"},
                    "az servicebus namespace list failed", Stderr::AsIs);
    if (!document) return Error{document.error()};
    return json_item_names(document.value());
}

Result<std::string> get_sb_connection_string(std::string_view subscription,
                                             std::string_view resource_group,
                                             std::string_view namespace_name) {
    std::vector<std::string> arguments{"servicebus", "namespace", "authorization-rule", "keys",
                                       "list"};
    with_subscription(arguments, subscription);
    arguments.insert(arguments.end(),
                     {"--resource-group", std::string(resource_group), "--namespace-name",
                      std::string(namespace_name), "--name", "RootManageSharedAccessKey", "--query",
                      "primaryConnectionString", "-o", "tsv"});
    auto text = run_az_tsv(std::move(arguments), "az failed", Stderr::Trimmed);
    // The tool has no reason to echo a key into its error output, but should it ever do so the
    // text is shown and logged by the caller.
    if (!text) return Error{redact_sb_keys(text.error())};
    return text;
}

ServiceBusConnection split_sb_connection_string(std::string_view text) {
    ServiceBusConnection connection;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further semicolon find returns npos, and the minimum turns that into the
        // text's length. Otherwise end + 1 would wrap to 0 and the loop would start over for ever.
        // With it, start ends one past the length and the loop stops. A text ending in a semicolon
        // yields one last empty piece, which matches no prefix.
        const auto end = std::min(text.find(';', start), text.size());
        const std::string_view piece = trim(text.substr(start, end - start));
        start = end + 1;
        if (piece.starts_with(kEndpointPrefix)) {
            auto host = piece.substr(kEndpointPrefix.size());
            // All trailing slashes go, not just one. A host made only of slashes ends up empty,
            // which parse_sb_connection_string then rejects.
            while (host.ends_with('/'))
                host.remove_suffix(1);
            connection.host = host;
        } else if (piece.starts_with(kKeyNamePrefix)) {
            connection.key_name = piece.substr(kKeyNamePrefix.size());
        } else if (piece.starts_with(kKeyPrefix)) {
            // Only the prefix is cut off, so equals signs inside or at the end of the key, such as
            // Base64 padding, stay part of it.
            connection.key = piece.substr(kKeyPrefix.size());
        }
    }
    return connection;
}

Result<ServiceBusConnection> parse_sb_connection_string(std::string_view text) {
    auto connection = split_sb_connection_string(text);
    // The message never quotes the text: it holds the key.
    if (connection.host.empty() || connection.key.empty()) {
        return Error{"Invalid Service Bus connection string"};
    }
    return connection;
}

// `from` marks where the text not yet copied begins. In "x SharedAccessKey=abc;y" the prefix is
// found at 2, the value runs from 18 up to 21, and the output is "x SharedAccessKey=", the mask
// and ";y".
std::string redact_sb_keys(std::string_view text) {
    std::string out;
    std::size_t from = 0;
    for (auto at = text.find(kKeyPrefix); at != std::string_view::npos;
         at = text.find(kKeyPrefix, from)) {
        const auto value = at + kKeyPrefix.size();
        auto end = value;
        // Quotes and white space end a value as well as the semicolon, because the key may sit in
        // the middle of a message whose remaining words should stay readable. An equals sign does
        // not end it, so padding is masked too.
        while (end < text.size() && text[end] != ';' && text[end] != '"' && text[end] != '\'' &&
               text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        out.append(text.substr(from, value - from));
        // An empty value gets no mask, so a mask in the output means that something was hidden
        // there.
        if (end > value) out.append(kSecretMask);
        // The next search starts behind the prefix just handled, so each round moves forward and
        // the loop ends.
        from = end;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace zolm::azure
