/*
 * Builds Resource Manager addresses, runs them through `az rest` and turns the JSON answers into
 * plain records. The address helpers encode the names, rest() makes the argument list, and small
 * builders pick the fields of one entry, which build_each gathers into a list while dropping
 * entries that lack a required field. A failed command or unreadable JSON becomes an error, but an
 * answer without the expected array gives an empty list. The callback URL lookup is more
 * forgiving: it steps over failed answers and tries the next trigger.
 */
#include "services/azure/workflows.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/text.hpp"
#include "services/azure/arm.hpp"
#include "services/azure/az_runner.hpp"
#include "services/azure/azure_errors.hpp"
#include "services/azure/json_fields.hpp"

namespace zolm::azure {

using nlohmann::json;

namespace {

constexpr std::string_view kRestFailed = "az rest failed";
// Two versions because two kinds of address are used: this one goes with the paths under
// "/hostruntime/", the next with the site's own "/workflows/" resource.
constexpr std::string_view kHostRuntimeVersion = "api-version=2024-04-01";
constexpr std::string_view kWorkflowResourceVersion = "api-version=2023-12-01";

// Every name is one encoded segment, so a name holding "/", "?" or "#" cannot reach another
// resource or change the query.
std::string workflows_address(std::string_view subscription, std::string_view resource_group,
                              std::string_view app_name) {
    return std::string(kArmEndpoint) + site_path(subscription, resource_group, app_name) +
           "/hostruntime/runtime/webhooks/workflow/api/management/workflows";
}

// Base of the runs and triggers addresses; callers append their own path and then the query, so it
// must stay free of "?".
std::string workflow_address(std::string_view subscription, std::string_view resource_group,
                             std::string_view app_name, std::string_view workflow) {
    return workflows_address(subscription, resource_group, app_name) + "/" + seg(workflow);
}

// `url_flag` is "--url" or "--uri", which az rest takes as the same option. The url is one
// argument of the list, query included.
std::vector<std::string> rest(std::string_view method, std::string_view url_flag, std::string url) {
    return {"rest",     "--method", std::string(method), std::string(url_flag), std::move(url),
            "--output", "json"};
}

// True when no value of the document lies deeper than `limit` levels. Walks with a stack of its
// own: copying or writing a deeper document recurses once per level and would overflow the
// thread's stack.
bool depth_within(const json& document, std::size_t limit) {
    // The document itself is level 1. Pointers into it are stacked, so nothing is copied and the
    // document must outlive the walk.
    std::vector<std::pair<const json*, std::size_t>> pending{{&document, 1}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        // Scalars are passed over before the depth is checked, so only arrays and objects count:
        // with limit 1, {"a":1} passes, while {"a":[]} fails because the array is at level 2.
        if (!value->is_structured()) continue;
        if (depth > limit) return false;
        for (const auto& child : *value)
            pending.emplace_back(&child, depth + 1);
    }
    return true;
}

// None both when the path leads nowhere and when the value there is not a string, so the builders
// below need no type checks of their own.
std::optional<std::string> text_at(const json& value, JsonPath path) {
    const std::string* text = json_string_at(value, path);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The entries of "value" only.
const json* value_array(const json& document) {
    const json* value = json_at(document, {"value"});
    return value && value->is_array() ? value : nullptr;
}

// Only the name is required. Triggers and state are each looked for in two places, the top level
// first and then under "properties", and stay empty when neither has them.
std::optional<WorkflowEntry> workflow_entry(const json& entry) {
    auto name = text_at(entry, {"name"});
    if (!name) return std::nullopt;
    WorkflowEntry out;
    out.name = std::move(*name);
    const json* triggers = json_at(entry, {"triggers"});
    // A top-level "triggers" of another type, such as an array, also falls through to the nested
    // one; json_object_keys then gives no keys if that is not an object either.
    if (!triggers || !triggers->is_object()) triggers = json_at(entry, {"properties", "triggers"});
    if (triggers) out.triggers = json_object_keys(*triggers);
    out.state = text_at(entry, {"health", "state"});
    if (!out.state) out.state = text_at(entry, {"properties", "state"});
    return out;
}

// A run without an end time is kept with end_time empty; one lacking its name, status or start
// time is dropped.
std::optional<WorkflowRun> workflow_run(const json& entry) {
    auto name = text_at(entry, {"name"});
    auto status = text_at(entry, {"properties", "status"});
    auto start = text_at(entry, {"properties", "startTime"});
    if (!name || !status || !start) return std::nullopt;
    return WorkflowRun{std::move(*name), std::move(*status), std::move(*start),
                       text_at(entry, {"properties", "endTime"})};
}

// The error text is optional, since an action that did not fail has none to give.
std::optional<RunAction> run_action(const json& entry) {
    auto name = text_at(entry, {"name"});
    auto status = text_at(entry, {"properties", "status"});
    if (!name || !status) return std::nullopt;
    return RunAction{std::move(*name), std::move(*status),
                     text_at(entry, {"properties", "error", "message"})};
}

// `build` returns an optional record for one entry. A null `entries` gives an empty list, so
// callers can pass a failed lookup straight in; the order of the entries is kept.
template <class T, class Build>
std::vector<T> build_each(const json* entries, Build build) {
    std::vector<T> out;
    if (!entries) return out;
    for (const auto& entry : *entries) {
        if (auto record = build(entry)) out.push_back(std::move(*record));
    }
    return out;
}

// Puts advice in front of the two failures the user can act on. The whole error is classified, but
// only the message extracted from it is shown, or the trimmed text when no message is found.
std::string workflows_error(std::string_view error) {
    const auto details = [&] {
        auto message = extract_error_message(error);
        return message ? *message : std::string(trim(error));
    };
    switch (classify_auth_error(error)) {
        case AuthErrorKind::SessionExpired:
            return fmt::format("Azure session expired or invalid — sign in again.\n\nDetails: {}",
                               details());
        case AuthErrorKind::MissingRole:
            return fmt::format(
                "Signed-in account is missing the role required to read this Logic App.\n\n"
                "Details: {}",
                details());
        case AuthErrorKind::Other:
            break;
    }
    // Errors of no known kind are shown in full, without extracting a message.
    return fmt::format("az rest error: {}", trim(error));
}

}  // namespace

std::vector<std::string> json_object_keys(const json& object) {
    std::vector<std::string> keys;
    if (!object.is_object()) return keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

std::vector<std::string> json_item_names(const json& elements) {
    std::vector<std::string> names;
    if (!elements.is_array()) return names;
    for (const auto& element : elements) {
        if (auto name = text_at(element, {"name"})) names.push_back(std::move(*name));
    }
    return names;
}

// Uses run_az rather than run_az_json as the other reads do, because it needs the raw error output
// for workflows_error to tell an expired session from a missing role.
Result<std::vector<WorkflowEntry>> list_workflows(std::string_view subscription,
                                                  std::string_view resource_group,
                                                  std::string_view app_name) {
    const AzRun run = run_az(rest("GET", "--url",
                                  workflows_address(subscription, resource_group, app_name) + "?" +
                                      std::string(kHostRuntimeVersion)));
    // Checked before the exit code, which says nothing about a command that never ran.
    if (run.could_not_start()) return Error{run.start_failure(kRestFailed)};
    if (run.child.exit_code != 0) return Error{workflows_error(run.stderr_text(Stderr::AsIs))};
    auto document = parse_az_json(run.stdout_text());
    if (!document) return Error{document.error()};
    return build_each<WorkflowEntry>(json_listing_items(document.value()), workflow_entry);
}

Result<json> get_workflow_definition(std::string_view subscription, std::string_view resource_group,
                                     std::string_view app_name, std::string_view workflow) {
    auto document = run_az_json(
        rest("GET", "--uri",
             std::string(kArmEndpoint) + site_path(subscription, resource_group, app_name) +
                 "/workflows/" + seg(workflow) + "?" + std::string(kWorkflowResourceVersion)),
        kRestFailed, Stderr::AsIs);
    if (!document) return document;
    // Must come before the definition is copied out below, because that copy recurses once per
    // level. The check covers the whole response, not just the definition.
    if (!depth_within(document.value(), kMaxDefinitionDepth)) {
        return Error{
            fmt::format("the definition is nested deeper than {} levels", kMaxDefinitionDepth)};
    }
    // "workflow.json" is one key with a dot in it, not two steps of the path.
    if (const json* definition =
            json_at(document.value(), {"properties", "files", "workflow.json"})) {
        return json(*definition);
    }
    return document;
}

Result<std::vector<WorkflowRun>> list_workflow_runs(std::string_view subscription,
                                                    std::string_view resource_group,
                                                    std::string_view app_name,
                                                    std::string_view workflow, std::uint32_t top) {
    // The limit goes into the query and the list is not cut here: with top 20 the address ends in
    // "/runs?api-version=2024-04-01&$top=20".
    auto document = run_az_json(
        rest("GET", "--url",
             fmt::format("{}/runs?{}&$top={}",
                         workflow_address(subscription, resource_group, app_name, workflow),
                         kHostRuntimeVersion, top)),
        kRestFailed, Stderr::AsIs);
    if (!document) return Error{document.error()};
    return build_each<WorkflowRun>(value_array(document.value()), workflow_run);
}

Result<std::vector<RunAction>> list_run_actions(std::string_view subscription,
                                                std::string_view resource_group,
                                                std::string_view app_name,
                                                std::string_view workflow,
                                                std::string_view run_name) {
    // The run name comes from an earlier listing or the caller and is encoded like the other
    // names, so it stays a single segment.
    auto document = run_az_json(
        rest("GET", "--url",
             fmt::format("{}/runs/{}/actions?{}",
                         workflow_address(subscription, resource_group, app_name, workflow),
                         seg(run_name), kHostRuntimeVersion)),
        kRestFailed, Stderr::AsIs);
    if (!document) return Error{document.error()};
    return build_each<RunAction>(value_array(document.value()), run_action);
}

Result<std::string> get_trigger_callback_url(std::string_view subscription,
                                             std::string_view resource_group,
                                             std::string_view app_name, std::string_view workflow) {
    // Shared by the listing and by each POST below, which adds "/{name}/listCallbackUrl".
    const std::string triggers_address =
        workflow_address(subscription, resource_group, app_name, workflow) + "/triggers";

    // A listing that fails in any way leaves the usual name of a request trigger to try.
    std::vector<std::string> names;
    const AzRun listing =
        run_az(rest("GET", "--url", triggers_address + "?" + std::string(kHostRuntimeVersion)));
    if (!listing.could_not_start() && listing.child.exit_code == 0) {
        if (auto document = parse_az_json(listing.stdout_text())) {
            if (const json* entries = json_listing_items(document.value())) {
                names = json_item_names(*entries);
            }
        }
    }
    // Also reached when the listing worked but held no named trigger.
    if (names.empty()) names = {"manual"};

    // Asks one trigger after another and stops at the first that gives a string "value". A refused
    // or unreadable answer moves on to the next name, since a workflow may mix triggers with and
    // without a callback URL.
    for (const auto& name : names) {
        const AzRun post = run_az(rest("POST", "--url",
                                       fmt::format("{}/{}/listCallbackUrl?{}", triggers_address,
                                                   seg(name), kHostRuntimeVersion)));
        // A tool that cannot be started ends the search at once, as the next name would need the
        // same tool.
        if (post.could_not_start()) return Error{post.start_failure(kRestFailed)};
        if (post.child.exit_code != 0) continue;
        auto document = parse_az_json(post.stdout_text());
        if (!document) continue;
        if (auto url = text_at(document.value(), {"value"})) return std::move(*url);
    }
    // The names listed are those tried, so "manual" may appear here although no listing returned
    // it.
    return Error{fmt::format(
        "No callback URL found. Triggers: {}. This workflow may use a non-HTTP trigger (Service "
        "Bus, Timer, etc.)",
        fmt::join(names, ", "))};
}

}  // namespace zolm::azure
