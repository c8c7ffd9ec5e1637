#pragma once
// The management side of Service Bus through the Azure command-line tool: a queue's message
// counts, the namespaces of a resource group and the root connection string of a namespace, and
// the reading of such a connection string for the REST operations.
//
// A connection string holds the namespace's shared-access key: it is handed to the caller and
// written nowhere, and no error text of this file ever quotes one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace zolm::azure {

struct QueueCounts {
    std::string queue;  // the name asked for
    std::int64_t active = 0;
    std::int64_t dead_letter = 0;
    std::int64_t scheduled = 0;

    bool operator==(const QueueCounts&) const = default;
};

struct ServiceBusConnection {
    std::string host;      // the namespace's host name (never empty once parsed)
    std::string key_name;  // the shared-access rule; may be empty
    std::string key;       // as written in the connection string (never empty once parsed)

    bool operator==(const ServiceBusConnection&) const = default;
};

// In the profile's subscription (the tool's current one when `subscription` is empty): a window of
// one subscription must not read the queues of whatever subscription the tool last chose.
Result<QueueCounts> get_queue_counts(std::string_view subscription, std::string_view namespace_name,
                                     std::string_view resource_group, std::string_view queue);

Result<std::vector<std::string>> list_sb_namespaces(std::string_view subscription,
                                                    std::string_view resource_group);

// The primary connection string of the namespace's root rule (a secret), in the profile's
// subscription (the tool's current one when `subscription` is empty).
Result<std::string> get_sb_connection_string(std::string_view subscription,
                                             std::string_view resource_group,
                                             std::string_view namespace_name);

// The endpoint's host, the key name and the key as the text gives them, any of them empty.
ServiceBusConnection split_sb_connection_string(std::string_view text);

// The same, or "Invalid Service Bus connection string" when the host or the key is empty.
Result<ServiceBusConnection> parse_sb_connection_string(std::string_view text);

// The text with the value of every "SharedAccessKey=" masked, for anything that may be shown or
// logged.
std::string redact_sb_keys(std::string_view text);

}  // namespace zolm::azure
