/*
 * Drives the az command line to sign in and to find out what the account can reach. Sign-in is
 * started detached and not waited for, while a probe runs two commands in turn and turns whatever
 * they answer into a status. The listings leave running, parsing and error texts to
 * run_az_records. No state is kept here between calls, so a probe asks the tool afresh.
 */
#include "services/azure/signin.hpp"

#include <string>

#include <fmt/format.h>

#include "services/azure/az_runner.hpp"

namespace zolm::azure {

namespace {

// A site may have no kind (null), and contains() fails on null in az's JMESPath, which would fail
// the whole listing: such a site counts as one whose kind is empty.
constexpr std::string_view kSiteQuery =
    "[?contains(kind || '', 'workflowapp')].{name:name,resource_group:resourceGroup}";

// One probe command: the status it ends the probe with, or none to go on.
std::optional<AzSessionStatus> start_failure_status(const AzRun& run) {
    // A command that ran goes on to its exit code. Of those that did not start, only a missing
    // tool gives CliMissing; the rest count as NotSignedIn.
    if (!run.could_not_start()) return std::nullopt;
    return AzSessionStatus{
        run.child.not_found ? AzSessionKind::CliMissing : AzSessionKind::NotSignedIn, {}};
}

// One match is enough and case counts: "token has expired" matches, "Expired" alone does not.
bool names_expired_sign_in(std::string_view error) {
    for (const std::string_view needle : {"AADSTS", "expired", "refresh token"}) {
        if (error.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> tenant_refusal(std::string_view tenant) {
    if (tenant.starts_with('-') || tenant.starts_with('@')) {
        return "Refused to start 'az login': the tenant must not start with \"-\" or \"@\", "
               "which az would read as an option or a file name.";
    }
    return std::nullopt;
}

Result<std::monostate> az_login(std::optional<std::string_view> tenant) {
    std::vector<std::string> arguments{"login"};
    // An empty tenant counts as none: az gets a plain "login" with neither --tenant nor --scope.
    if (tenant && !tenant->empty()) {
        if (auto refusal = tenant_refusal(*tenant)) return Error{std::move(*refusal)};
        arguments.insert(arguments.end(), {"--tenant", std::string(*tenant), "--scope",
                                           std::string(kManagementScope)});
    }
    const auto start = services::start_detached(az_command(std::move(arguments)));
    if (start.started) return std::monostate{};
    if (start.not_found) {
        return Error{fmt::format("Azure CLI not found. Install it from {} then restart the app.",
                                 kAzInstallPage)};
    }
    return Error{fmt::format("Failed to start 'az login': {}", start.start_error)};
}

AzSessionStatus probe_az_session() {
    const AzRun show = run_az({"account", "show", "--output", "json"});
    if (auto status = start_failure_status(show)) return *status;
    // The empty status is NotSignedIn without an account, from the default of its kind.
    if (show.child.exit_code != 0) return {};
    // The record reader also takes the array form; the tool's account is an object.
    const std::string text = show.stdout_text();
    const auto document = parse_az_json(text);
    if (!document || !document.value().is_object()) return {};
    auto account = records::read_json<records::AzAccount>(text);
    if (!account) return {};

    // An account on record does not prove a usable session, so a token is asked for as well;
    // "--output none" keeps it from being printed.
    const AzRun token = run_az({"account", "get-access-token", "--output", "none"});
    if (auto status = start_failure_status(token)) return *status;
    if (token.child.exit_code == 0) {
        return {AzSessionKind::SignedIn, std::move(account).value()};
    }
    // Reached only when the account was read but the token was refused, which is what separates
    // Expired from NotSignedIn.
    if (names_expired_sign_in(token.stderr_text(Stderr::AsIs))) return {AzSessionKind::Expired, {}};
    return {};
}

Result<std::vector<records::AzSubscription>> list_subscriptions() {
    return run_az_records<std::vector<records::AzSubscription>>(
        {"account", "list", "--output", "json"}, "az account list failed", Stderr::AsIs);
}

Result<std::vector<records::LogicAppSite>> list_logic_app_sites(std::string_view subscription) {
    return run_az_records<std::vector<records::LogicAppSite>>(
        {"resource", "list", "--subscription", std::string(subscription), "--resource-type",
         "Microsoft.Web/sites", "--query", std::string(kSiteQuery), "--output", "json"},
        "az resource list failed", Stderr::AsIs);
}

}  // namespace zolm::azure
