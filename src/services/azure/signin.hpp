#pragma once
// Signing in through the Azure command-line tool, telling whether its session is usable, and what
// the welcome screen offers for a new profile: the account's subscriptions and the Logic App
// (Standard) sites of one of them. The program never holds credentials; the tool does.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "records/account_records.hpp"

namespace zolm::azure {

// The resource identifier of the classic management endpoint ends in "/", so the scope has two
// slashes before ".default".
inline constexpr std::string_view kManagementScope =
    "https://management.core.windows.net//.default";
inline constexpr std::string_view kAzInstallPage =
    "https://learn.microsoft.com/cli/azure/install-azure-cli";

enum class AzSessionKind { SignedIn, Expired, NotSignedIn, CliMissing };

struct AzSessionStatus {
    AzSessionKind kind = AzSessionKind::NotSignedIn;
    std::optional<records::AzAccount> account;  // present only when signed in

    bool operator==(const AzSessionStatus&) const = default;
};

// Starts the tool's interactive sign-in and returns as soon as it runs; the sign-in goes on by
// itself and only a later probe shows how it ended. A tenant that the tool would read as an option
// or as a file name is refused and nothing starts.
Result<std::monostate> az_login(std::optional<std::string_view> tenant);

// Why az_login refuses this tenant; none when it takes it.
std::optional<std::string> tenant_refusal(std::string_view tenant);

// Never fails: every failure is one of the statuses.
AzSessionStatus probe_az_session();

Result<std::vector<records::AzSubscription>> list_subscriptions();

Result<std::vector<records::LogicAppSite>> list_logic_app_sites(std::string_view subscription);

}  // namespace zolm::azure
