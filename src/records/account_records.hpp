#pragma once
// What the sign-in flow learns from the az tool: the session's account, the subscriptions it can
// use and the Logic App sites of a subscription. Read only; never stored.

#include <string>
#include <string_view>

#include "records/record_codec.hpp"

namespace zolm::records {

struct AzAccount {
    std::string name;  // the current subscription's display name
    std::string id;    // the current subscription's id
    std::string tenantId;

    bool operator==(const AzAccount&) const = default;
};

struct AzSubscription {
    std::string id;
    std::string name;

    bool operator==(const AzSubscription&) const = default;
};

struct LogicAppSite {
    std::string name;
    std::string resource_group;

    bool operator==(const LogicAppSite&) const = default;
};

template <>
struct RecordSchema<AzAccount> {
    static constexpr std::string_view name = "AzAccount";
    static constexpr auto fields = std::tuple{
        defaulted("name", &AzAccount::name),
        defaulted("id", &AzAccount::id),
        defaulted("tenantId", &AzAccount::tenantId),
    };
};

template <>
struct RecordSchema<AzSubscription> {
    static constexpr std::string_view name = "AzSubscription";
    static constexpr auto fields = std::tuple{
        required("id", &AzSubscription::id),
        required("name", &AzSubscription::name),
    };
};

template <>
struct RecordSchema<LogicAppSite> {
    static constexpr std::string_view name = "LogicAppSite";
    static constexpr auto fields = std::tuple{
        required("name", &LogicAppSite::name),
        required("resource_group", &LogicAppSite::resource_group),
    };
};

}  // namespace zolm::records
