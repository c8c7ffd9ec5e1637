/*
 * Runs the Logic App reads against a fake az command and checks both ends: the argument vectors
 * that went out and the values or error texts made from canned answers. The argv constants serve
 * twice, as the key under which a rule gives its answer and as the expected record of what was
 * called, so an address and its constant must change together. The small call wrappers pass the
 * same names the constants are built from. The tests go from addresses through JSON shapes to
 * failures, and end with the callback lookup, which issues several commands in turn.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../../support/az_failures.hpp"
#include "../../support/fake_az.hpp"
#include "services/azure/workflows.hpp"

namespace zolm::azure {
namespace {

using nlohmann::json;
using testing::answer;
using testing::error_of;
using testing::failure;
using testing::FakeAz;
using testing::NoAzOnPath;
using testing::rules;
using Argv = std::vector<std::string>;
using Names = std::vector<std::string>;

constexpr const char* kSub = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
constexpr const char* kRg = "rg-integration-prod";
constexpr const char* kSite = "la-orders-prod";
constexpr const char* kSitePath =
    "https://management.azure.com/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/"
    "resourceGroups/rg-integration-prod/providers/Microsoft.Web/sites/la-orders-prod";
// Constants in one source file are initialised from top to bottom, so this string has to stay
// above kWorkflow and the argv constants built from it. Moved below them, it would still be empty
// when they read it.
const std::string kWorkflows =
    std::string(kSitePath) + "/hostruntime/runtime/webhooks/workflow/api/management/workflows";
const std::string kWorkflow = kWorkflows + "/order-intake";

// The flag is a parameter because the definition read spells it "--uri" while the other reads use
// "--url". Argument vectors are compared element by element, so the spelling counts even though
// the address is the same.
Argv get(const std::string& url, const char* flag = "--url") {
    return {"rest", "--method", "GET", flag, url, "--output", "json"};
}
Argv post(const std::string& url) {
    return {"rest", "--method", "POST", "--url", url, "--output", "json"};
}
// Serves as the rule key in the listing tests and as the expected call afterwards.
const Argv kListWorkflows = get(kWorkflows + "?api-version=2024-04-01");
// The definition is read from the site resource itself, not through the hostruntime path, and
// therefore has its own api-version and flag.
const Argv kDefinition =
    get(std::string(kSitePath) + "/workflows/order-intake?api-version=2023-12-01", "--uri");
// The 25 here has to match the limit that runs_call passes. The "&" and "$" stand unescaped, since
// each argument is a separate element and no shell quoting belongs in the expected text.
const Argv kRuns = get(kWorkflow + "/runs?api-version=2024-04-01&$top=25");
const Argv kActions =
    get(kWorkflow + "/runs/08584729384756123456789012345CU12/actions?api-version=2024-04-01");
const Argv kTriggers = get(kWorkflow + "/triggers?api-version=2024-04-01");
// Puts the trigger name into the path as given, without encoding. That is enough for names such as
// "manual" or "Recurrence"; a name with reserved characters must be handed over already encoded,
// as the first address test does by spelling out its own URL.
Argv callback(const std::string& trigger) {
    return post(kWorkflow + "/triggers/" + trigger + "/listCallbackUrl?api-version=2024-04-01");
}

// This wrapper and the four after it repeat the names in the constants above. If one side changes
// alone, the call no longer matches its rule or its expected argv.
auto list_workflows_call() {
    return list_workflows(kSub, kRg, kSite);
}
auto definition_call() {
    return get_workflow_definition(kSub, kRg, kSite, "order-intake");
}
auto runs_call() {
    return list_workflow_runs(kSub, kRg, kSite, "order-intake", 25);
}
auto actions_call() {
    return list_run_actions(kSub, kRg, kSite, "order-intake", "08584729384756123456789012345CU12");
}
auto callback_call() {
    return get_trigger_callback_url(kSub, kRg, kSite, "order-intake");
}

// With no rules, the default output answers each command alike. It is shaped as a trigger listing
// with the single name "a/b c", so the callback lookup finds a trigger and goes on to its second
// command. The other reads get the same text, and their results are thrown away because the
// addresses are what is compared.
TEST(WorkflowAddresses, EveryNameIsOneEncodedSegment) {
    // A name holding "/", "?", "#", "&", blanks or dots must stay inside its own segment.
    FakeAz az(json{{"rules", json::array()},
                   {"default", {{"stdout", R"({"value": [{"name": "a/b c"}]})"}}}});
    // "rg/../other" becomes "rg%2F..%2Fother": once the slashes are encoded the inner dots can
    // stay, as they no longer form a segment of their own. The "&" in "sub&x" becomes %26 and the
    // blank in "la prod" becomes %20, not "+".
    const std::string site =
        "https://management.azure.com/subscriptions/sub%26x/resourceGroups/"
        "rg%2F..%2Fother/providers/Microsoft.Web/sites/la%20prod";
    // The workflow name "wf?api-version=1#x" tries to bring its own query and fragment. Encoded as
    // %3F, %3D and %23 it stays part of the path, and the real api-version follows after the one
    // unencoded "?".
    const std::string workflow = site +
                                 "/hostruntime/runtime/webhooks/workflow/api/management/"
                                 "workflows/wf%3Fapi-version%3D1%23x";
    // Holds a list of argument vectors per case because one call may run several commands: the
    // callback lookup first lists the triggers and then posts for "a/b c". The run name ".." is a
    // whole segment made of dots, so there the dots themselves are encoded, as %2E%2E.
    const struct {
        std::function<void()> call;
        std::vector<Argv> argvs;
    } cases[] = {
        {[] { (void)list_workflows("sub&x", "rg/../other", "la prod"); },
         {get(site + "/hostruntime/runtime/webhooks/workflow/api/management/"
                     "workflows?api-version=2024-04-01")}},
        {[] {
             (void)get_workflow_definition("sub&x", "rg/../other", "la prod", "wf?api-version=1#x");
         },
         {get(site + "/workflows/wf%3Fapi-version%3D1%23x?api-version=2023-12-01", "--uri")}},
        {[] {
             (void)list_workflow_runs("sub&x", "rg/../other", "la prod", "wf?api-version=1#x", 7);
         },
         {get(workflow + "/runs?api-version=2024-04-01&$top=7")}},
        {[] {
             (void)list_run_actions("sub&x", "rg/../other", "la prod", "wf?api-version=1#x", "..");
         },
         {get(workflow + "/runs/%2E%2E/actions?api-version=2024-04-01")}},
        {[] {
             (void)get_trigger_callback_url("sub&x", "rg/../other", "la prod",
                                            "wf?api-version=1#x");
         },
         {get(workflow + "/triggers?api-version=2024-04-01"),
          post(workflow + "/triggers/a%2Fb%20c/listCallbackUrl?api-version=2024-04-01")}},
    };
    // One fake lives through the whole loop and its record keeps growing, so the expected vectors
    // are collected in the same order and compared once at the end.
    std::vector<Argv> expected;
    for (const auto& c : cases) {
        c.call();
        expected.insert(expected.end(), c.argvs.begin(), c.argvs.end());
    }
    EXPECT_EQ(az.argvs(), expected);
}

// Five calls give six commands. The shared answer lists no triggers, so the callback lookup falls
// back to the name "manual" and posts for it after reading the listing.
TEST(WorkflowAddresses, PlainNames) {
    FakeAz az(json{{"rules", json::array()}, {"default", {{"stdout", R"({"value": []})"}}}});
    (void)list_workflows_call();
    (void)definition_call();
    (void)runs_call();
    (void)actions_call();
    (void)callback_call();
    EXPECT_EQ(az.argvs(), (std::vector<Argv>{kListWorkflows, kDefinition, kRuns, kActions,
                                             kTriggers, callback("manual")}));
    // Index 4 is the URL, after "rest", "--method", "GET" and the flag. The check keeps the limit
    // a plain, unencoded $top at the end of the query.
    EXPECT_TRUE(kRuns[4].ends_with("&$top=25"));
}

TEST(JsonHelpers, KeysAndNames) {
    // Keys come back in byte order, not in the order of the text: the capital "R" sorts before "b"
    // and "manual". Trigger lists taken from an object inherit this order.
    EXPECT_EQ(json_object_keys(json::parse(R"({"manual": 1, "Recurrence": 2, "b": 3})")),
              (Names{"Recurrence", "b", "manual"}));
    // A value that is not an object yields an empty list instead of throwing.
    EXPECT_EQ(json_object_keys(json::parse(R"(["manual"])")), Names{});
    // Names keep their array order. A number as name, an object without a name, a bare string and
    // null are each skipped, so one odd element does not spoil the rest: six elements give "a" and
    // "b".
    EXPECT_EQ(json_item_names(json::parse(
                  R"([{"name": "a"}, {"name": 5}, {"id": "x"}, "c", null, {"name": "b"}])")),
              (Names{"a", "b"}));
    // A lone object is not treated as a list of one, even though it has a text name.
    EXPECT_EQ(json_item_names(json::parse(R"({"name": "a"})")), Names{});
}

// Seven elements go in and four entries come out: the object without a name, the one named 42 and
// the bare string are dropped without failing the read. The four that stay cover the places where
// triggers and state may lie, including places that hold the wrong type.
TEST(ListWorkflows, ReadsEntriesAndTheirTriggersAndState) {
    FakeAz az(rules({answer(kListWorkflows, R"([
  {
    "name": "order-intake",
    "id": "/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/resourceGroups/rg-integration-prod/providers/Microsoft.Web/sites/la-orders-prod/workflows/order-intake",
    "type": "Microsoft.Web/sites/workflows",
    "kind": "Stateful",
    "triggers": {
      "manual": {"name": "manual", "type": "Request", "kind": "Http"},
      "Recurrence": {"name": "Recurrence", "type": "Recurrence"}
    },
    "href": "https://la-orders-prod.azurewebsites.net/runtime/webhooks/workflow/api/management/workflows/order-intake",
    "isDisabled": false,
    "health": {"state": "Healthy"},
    "properties": {"state": "Enabled"}
  },
  {
    "name": "order-route",
    "kind": "Stateful",
    "properties": {
      "state": "Disabled",
      "triggers": {
        "When_messages_are_available_in_a_queue": {"type": "ServiceProvider"}
      }
    }
  },
  {
    "name": "order-notify",
    "triggers": ["manual"],
    "health": {"state": 1},
    "properties": {"state": "Enabled", "triggers": {"Recurrence": {}}}
  },
  {"name": "order-archive", "triggers": ["manual"], "health": {"error": null}},
  {"id": "no-name", "triggers": {"manual": {}}},
  {"name": 42},
  "order-stray"
]
)")}));
    auto workflows = list_workflows_call();
    ASSERT_TRUE(workflows.ok()) << workflows.error();
    // "order-intake" shows that health.state wins over properties.state, giving "Healthy" and not
    // "Enabled". "order-route" has neither health nor top-level triggers, so both come from
    // properties. In "order-notify" the array of triggers and the numeric state are of the wrong
    // type and are passed over in favour of properties. "order-archive" has nothing usable left,
    // which means no triggers and no state, not an error.
    EXPECT_EQ(workflows.value(),
              (std::vector<WorkflowEntry>{
                  {"order-intake", {"Recurrence", "manual"}, "Healthy"},
                  {"order-route", {"When_messages_are_available_in_a_queue"}, "Disabled"},
                  {"order-notify", {"Recurrence"}, "Enabled"},
                  {"order-archive", {}, std::nullopt},
              }));
    // A listing costs exactly one command; triggers and state come out of the same answer.
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kListWorkflows});
}

// Entries are taken from a bare array or from an array under "value". An empty object, null, or a
// "value" that is a single object count as an empty listing, not as a failure. The last case gives
// "b" before "a" to show that the answer's order is kept and not sorted.
TEST(ListWorkflows, WhereTheEntriesLie) {
    const struct {
        const char* output;
        Names names;
    } cases[] = {
        {"[]\n", {}},
        {"{}\n", {}},
        {"null\n", {}},
        {R"({"value": {"name": "wf"}})", {}},
        {R"({"value": [{"name": "a"}, {"name": "b"}], "nextLink": null})", {"a", "b"}},
        {R"([{"name": "b"}, {"name": "a"}])", {"b", "a"}},
    };
    for (const auto& c : cases) {
        // A new fake for each case lets the same command get a different answer.
        FakeAz az(rules({answer(kListWorkflows, c.output)}));
        auto workflows = list_workflows_call();
        // Stops the test before value() is used on a failed result.
        ASSERT_TRUE(workflows.ok()) << c.output << ": " << workflows.error();
        Names names;
        for (const auto& w : workflows.value())
            names.push_back(w.name);
        EXPECT_EQ(names, c.names) << c.output;
    }
}

// Token and login errors become the sign-in sentence, authorization errors the missing-role
// sentence, and any other text here keeps the "az rest error: " prefix. For the first two, Details
// holds the message from the embedded JSON when there is one, otherwise the trimmed stderr. The
// ResourceNotFound case shows that an unrecognised error is quoted whole: its message "gone" is
// not pulled out, and only the blanks around the text go.
TEST(ListWorkflows, FailureTexts) {
    const struct {
        const char* stderr_text;
        const char* error;
    } cases[] = {
        {"ERROR: "
         "Unauthorized({\"error\":{\"code\":\"ExpiredAuthenticationToken\",\"message\":\"The "
         "access token expiry UTC time '5/2/2024 8:15:01 AM' is earlier than current UTC time "
         "'5/2/2024 9:00:00 AM'.\"}})\n",
         "Azure session expired or invalid — sign in again.\n\nDetails: The access token expiry "
         "UTC time '5/2/2024 8:15:01 AM' is earlier than current UTC time '5/2/2024 9:00:00 "
         "AM'."},
        {"\nERROR: Please run 'az login' to setup account.\n",
         "Azure session expired or invalid — sign in again.\n\nDetails: ERROR: Please run 'az "
         "login' to setup account."},
        {"ERROR: Forbidden({\"error\":{\"code\":\"AuthorizationFailed\",\"message\":\"The client "
         "'ops@contoso.com' does not have authorization to perform action "
         "'Microsoft.Web/sites/hostruntime/webhooks/api/workflows/read'.\"}})\n",
         "Signed-in account is missing the role required to read this Logic App.\n\nDetails: The "
         "client 'ops@contoso.com' does not have authorization to perform action "
         "'Microsoft.Web/sites/hostruntime/webhooks/api/workflows/read'."},
        {"ERROR: (AuthorizationFailed) no compact message here\n",
         "Signed-in account is missing the role required to read this Logic App.\n\nDetails: "
         "ERROR: (AuthorizationFailed) no compact message here"},
        {"  ERROR: Not Found({\"error\":{\"code\":\"ResourceNotFound\",\"message\":\"gone\"}})\n",
         "az rest error: ERROR: Not Found({\"error\":{\"code\":\"ResourceNotFound\",\"message\":"
         "\"gone\"}})"},
    };
    for (const auto& c : cases) {
        FakeAz az(rules({failure(kListWorkflows, c.stderr_text)}));
        EXPECT_EQ(error_of(list_workflows_call()), c.error) << c.stderr_text;
    }

    // Here the command gives output, but of the wrong kind. The error quotes the start of it, so
    // that a gateway's HTML page can be recognised from the message.
    FakeAz az(rules({answer(kListWorkflows, "<!DOCTYPE html><html>502</html>")}));
    EXPECT_EQ(error_of(list_workflows_call()),
              "Azure answered with something that is not JSON (first bytes: <!DOCTYPE "
              "html><html>502</html>)");
}

// The result is whatever lies at properties.files["workflow.json"]. When the path to it breaks at
// some point, the whole response is returned instead, so the caller still has something to show.
TEST(GetWorkflowDefinition, TheDefinitionFileOrTheWholeResponse) {
    const json definition = json::parse(R"({
      "definition": {
        "$schema": "https://schema.management.azure.com/providers/Microsoft.Logic/schemas/2016-06-01/workflowdefinition.json#",
        "actions": {"Send_message": {"type": "ServiceProvider", "runAfter": {}}},
        "triggers": {"manual": {"type": "Request", "kind": "Http"}},
        "contentVersion": "1.0.0.0"
      },
      "kind": "Stateful"
    })");
    const json resource = {
        {"id",
         "/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/resourceGroups/"
         "rg-integration-prod/providers/Microsoft.Web/sites/la-orders-prod/workflows/"
         "order-intake"},
        {"name", "la-orders-prod/order-intake"},
        {"type", "Microsoft.Web/sites/workflows"},
        {"location", "West Europe"},
        {"kind", "Stateful"},
        {"properties", {{"files", {{"workflow.json", definition}}}, {"flowState", "Enabled"}}}};
    // Each variant is a full copy of the resource with one spot changed, so a case fails for a
    // single reason and the original stays intact for the first case and the array case.
    json text_file = resource;
    text_file["properties"]["files"]["workflow.json"] = "not an object";
    json no_file = resource;
    no_file["properties"]["files"] = {{"connections.json", json::object()}};
    json files_array = resource;
    files_array["properties"]["files"] = json::array({definition});
    json no_files = resource;
    no_files["properties"].erase("files");

    // The "file of another kind" case expects the plain string back: the entry only has to exist,
    // its type is not checked. The cases after it break the path one step at a time, by a
    // different file name, an array in place of the object, no files at all, and a response that
    // is no object; each returns its input unchanged.
    const struct {
        const char* label;
        json response;
        json result;
    } cases[] = {
        {"definition file", resource, definition},
        {"file of another kind", text_file, "not an object"},
        {"no workflow.json", no_file, no_file},
        {"files not an object", files_array, files_array},
        {"no files", no_files, no_files},
        {"bare array", json::array({resource}), json::array({resource})},
    };
    for (const auto& c : cases) {
        // The answer is indented and ends in a newline, so the parser has to accept surrounding
        // whitespace. Comparing parsed values makes the layout irrelevant.
        FakeAz az(rules({answer(kDefinition, c.response.dump(2) + "\n")}));
        auto result = definition_call();
        ASSERT_TRUE(result.ok()) << c.label << ": " << result.error();
        EXPECT_EQ(result.value(), c.result) << c.label;
        EXPECT_EQ(az.argvs(), std::vector<Argv>{kDefinition});
    }
}

// Three of seven runs survive. A run needs a text name, a start time and a text status; the end
// time is optional.
TEST(ListWorkflowRuns, ReadsTheRunsOfValue) {
    FakeAz az(rules({answer(kRuns, R"({
  "value": [
    {
      "properties": {
        "waitEndTime": "2024-05-02T08:20:11.4521337Z",
        "startTime": "2024-05-02T08:20:11.4521337Z",
        "status": "Running",
        "correlation": {"clientTrackingId": "08584729380000000000000000001CU07"},
        "workflow": {"id": "/workflows/order-intake/versions/08584729990000000000000000000", "name": "08584729990000000000000000000", "type": "workflows/versions"},
        "trigger": {"name": "manual", "startTime": "2024-05-02T08:20:11.4433101Z", "endTime": "2024-05-02T08:20:11.4433101Z", "status": "Succeeded"}
      },
      "id": "/workflows/order-intake/runs/08584729380000000000000000001CU07",
      "name": "08584729380000000000000000001CU07",
      "type": "workflows/runs"
    },
    {
      "properties": {
        "startTime": "2024-05-02T08:15:01.1234567Z",
        "endTime": "2024-05-02T08:15:03.9876543Z",
        "status": "Failed",
        "error": {"code": "ActionFailed", "message": "An action failed. No dependent actions succeeded."}
      },
      "id": "/workflows/order-intake/runs/08584729384756123456789012345CU12",
      "name": "08584729384756123456789012345CU12",
      "type": "workflows/runs"
    },
    {"name": "run-null-end", "properties": {"startTime": "2024-05-02T08:10:00Z", "endTime": null, "status": "Waiting"}},
    {"name": "run-no-start", "properties": {"status": "Waiting"}},
    {"name": "run-numeric-status", "properties": {"startTime": "2024-05-02T08:00:00Z", "status": 3}},
    {"properties": {"startTime": "2024-05-02T08:00:00Z", "status": "Succeeded"}},
    {"name": "run-no-properties"}
  ],
  "nextLink": "https://management.azure.com/...&$skiptoken=abc"
}
)")}));
    auto runs = runs_call();
    ASSERT_TRUE(runs.ok()) << runs.error();
    // The running entry has a waitEndTime but no endTime, and its end stays empty: the former must
    // not stand in for the latter. An explicit null end is treated the same way. The run without a
    // start, the one with status 3, the nameless one and the one without properties are left out.
    // Times are kept as the text Azure sent, with all seven decimals.
    EXPECT_EQ(runs.value(), (std::vector<WorkflowRun>{
                                {"08584729380000000000000000001CU07", "Running",
                                 "2024-05-02T08:20:11.4521337Z", std::nullopt},
                                {"08584729384756123456789012345CU12", "Failed",
                                 "2024-05-02T08:15:01.1234567Z", "2024-05-02T08:15:03.9876543Z"},
                                {"run-null-end", "Waiting", "2024-05-02T08:10:00Z", std::nullopt},
                            }));
    // The answer carries a nextLink, yet a single command is recorded: further pages are not
    // fetched, and the limit in the request bounds the list.
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kRuns});
}

// An action needs a name and a status, and times are not required, as "Compose" shows. "No_status"
// and the nameless action are dropped, which leaves three of five.
TEST(ListRunActions, ReadsTheActionsOfValue) {
    FakeAz az(rules({answer(kActions, R"({
  "value": [
    {
      "properties": {
        "inputsLink": {"uri": "https://la-orders-prod.azurewebsites.net:443/runtime/...", "contentSize": 312},
        "outputsLink": {"uri": "https://la-orders-prod.azurewebsites.net:443/runtime/...", "contentSize": 498},
        "startTime": "2024-05-02T08:15:01.5123456Z",
        "endTime": "2024-05-02T08:15:01.6234567Z",
        "correlation": {"actionTrackingId": "5a0c7f9e-0b3d-4a3e-9d7e-1f2a3b4c5d6e", "clientTrackingId": "08584729384756123456789012345CU12"},
        "status": "Succeeded",
        "code": "OK"
      },
      "id": "/workflows/order-intake/runs/08584729384756123456789012345CU12/actions/Parse_JSON",
      "name": "Parse_JSON",
      "type": "workflows/runs/actions"
    },
    {
      "properties": {
        "startTime": "2024-05-02T08:15:01.7000000Z",
        "endTime": "2024-05-02T08:15:03.9000000Z",
        "status": "Failed",
        "code": "BadRequest",
        "error": {"code": "ServiceProviderActionFailed", "message": "The messaging entity 'sb://contoso-sb.servicebus.windows.net/orders' could not be found."}
      },
      "name": "Send_message",
      "type": "workflows/runs/actions"
    },
    {"name": "Compose", "properties": {"status": "Skipped", "code": "ActionSkipped", "error": {"code": "ActionConditionFailed", "message": null}}},
    {"name": "No_status", "properties": {"code": "OK"}},
    {"properties": {"status": "Succeeded"}}
  ]
}
)")}));
    auto actions = actions_call();
    ASSERT_TRUE(actions.ok()) << actions.error();
    // The error text comes from error.message alone. "Compose" has an error code and a null
    // message, so its error stays empty; neither that code nor the "code" beside the status is
    // used in its place.
    EXPECT_EQ(actions.value(),
              (std::vector<RunAction>{
                  {"Parse_JSON", "Succeeded", std::nullopt},
                  {"Send_message", "Failed",
                   "The messaging entity 'sb://contoso-sb.servicebus.windows.net/orders' could "
                   "not be found."},
                  {"Compose", "Skipped", std::nullopt},
              }));
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kActions});
}

// Stricter than the workflow listing, which also accepts a bare array. The sample object would
// pass as a run and as an action, so an empty result can only come from where it was placed, not
// from its content.
TEST(RunsAndActions, OnlyTheValueArrayHoldsEntries) {
    const char* run = R"({"name": "r", "properties": {"startTime": "t", "status": "Succeeded"}})";
    for (const std::string& output :
         {std::string("[") + run + "]", std::string("{}"), std::string(R"({"value": null})"),
          std::string(R"({"value": )") + run + "}"}) {
        // Both reads get the same output under their own command, so one fake serves the pair.
        FakeAz az(rules({answer(kRuns, output), answer(kActions, output)}));
        auto runs = runs_call();
        auto actions = actions_call();
        ASSERT_TRUE(runs.ok() && actions.ok()) << output;
        EXPECT_TRUE(runs->empty()) << output;
        EXPECT_TRUE(actions->empty()) << output;
    }
}

// These three reads share the common failure wording, which the helper checks. The calls are
// passed as lambdas, so they run when the helper invokes them and not while the table is being
// built.
TEST(DefinitionRunsAndActions, FailureCases) {
    testing::expect_az_failure_cases({
        {"definition", [] { return error_of(definition_call()); }, "az rest failed", Stderr::AsIs,
         true},
        {"runs", [] { return error_of(runs_call()); }, "az rest failed", Stderr::AsIs, true},
        {"actions", [] { return error_of(actions_call()); }, "az rest failed", Stderr::AsIs, true},
    });
}

// The listing and the callback address word their failures their own way; only the start
// failure is the shared one.
TEST(WorkflowReads, ToolMissing) {
    // Has to stay alive until both calls below have run.
    NoAzOnPath no_az;
    // The callback lookup normally carries on after a failed listing, as the trigger test shows.
    // When az cannot be started it reports that instead of saying that no callback URL was found.
    for (const auto& error : {error_of(list_workflows_call()), error_of(callback_call())}) {
        // The optional is dereferenced below, so an empty one must end the test here.
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->starts_with("az rest failed: ")) << *error;
        // The bare prefix is not enough; some reason has to follow it.
        EXPECT_GT(error->size(), std::string_view("az rest failed: ").size());
    }
}

// The lookup lists the triggers, asks each for its callback address in listed order and stops at
// the first text "value". If the listing gives no names, for whatever reason, "manual" is tried
// alone.
TEST(GetTriggerCallbackUrl, TriesTheListedTriggersInOrder) {
    constexpr const char* kUrl =
        "https://la-orders-prod.azurewebsites.net:443/api/order-intake/triggers/"
        "When_a_HTTP_request_is_received/invoke?api-version=2022-05-01&sp=%2Ftriggers%2F"
        "When_a_HTTP_request_is_received%2Frun&sv=1.0&sig=Zx9kQ2mB4vT7yL1pR8sD3fG6hJ0wE5uN";
    // Has more fields than the lookup needs. The expected result is the "value" text exactly, not
    // something put together from basePath and queries.
    const std::string callback_output = json{
        {"value", kUrl},
        {"method", "POST"},
        {"basePath",
         "https://la-orders-prod.azurewebsites.net/"
         "api/order-intake/triggers/"
         "When_a_HTTP_request_is_received/invoke"},
        {"queries",
         {{"api-version", "2022-05-01"}}}}.dump(2);
    // The HTTP trigger stands in the middle on purpose: the one before it must fail without ending
    // the search, and the one after it must not be asked.
    const std::string listing = R"({
  "value": [
    {
      "properties": {"provisioningState": "Succeeded", "createdTime": "2024-04-30T10:00:00Z", "changedTime": "2024-04-30T10:00:00Z", "state": "Enabled"},
      "id": "/workflows/order-intake/triggers/Recurrence",
      "name": "Recurrence",
      "type": "workflows/triggers"
    },
    {
      "properties": {"provisioningState": "Succeeded", "state": "Enabled"},
      "id": "/workflows/order-intake/triggers/When_a_HTTP_request_is_received",
      "name": "When_a_HTTP_request_is_received",
      "type": "workflows/triggers"
    },
    {"name": "Third", "type": "workflows/triggers"}
  ]
})";
    const std::string no_url =
        "No callback URL found. Triggers: {}. This workflow may use a non-HTTP trigger (Service "
        "Bus, Timer, etc.)";
    // Cuts the template at "{}" and puts the names between the halves; the +2 skips the two
    // braces. With "Recurrence, Timer" the text reads "Triggers: Recurrence, Timer. This workflow
    // may use...".
    const auto no_url_for = [&](const char* names) {
        return no_url.substr(0, no_url.find("{}")) + names + no_url.substr(no_url.find("{}") + 2);
    };
    const auto bad_request =
        failure(callback("Recurrence"),
                "ERROR: Bad Request({\"error\":{\"code\":\"TriggerTypeNotSupported\"}})\n");
    // The first case also has a rule that would give "Third" a URL, so only the recorded argvs
    // prove that it was not asked. A failed listing, one that is not JSON and one without text
    // names lead to the same fallback. In the last case, output that is not JSON and a null value
    // both count as no URL, and the error names the triggers tried, joined by a comma and a blank.
    const struct {
        const char* label;
        std::vector<json> rules;
        std::string result;  // the URL, or the error text
        bool ok;
        std::vector<Argv> argvs;
    } cases[] = {
        {"second trigger gives the URL; the third is not tried",
         {answer(kTriggers, listing), bad_request,
          answer(callback("When_a_HTTP_request_is_received"), callback_output),
          answer(callback("Third"), callback_output)},
         kUrl,
         true,
         {kTriggers, callback("Recurrence"), callback("When_a_HTTP_request_is_received")}},
        {"bare array listing",
         {answer(kTriggers, R"([{"name": "manual"}])"),
          answer(callback("manual"), callback_output)},
         kUrl,
         true,
         {kTriggers, callback("manual")}},
        {"listing fails: manual is tried",
         {failure(kTriggers, "ERROR: Not Found\n"), answer(callback("manual"), callback_output)},
         kUrl,
         true,
         {kTriggers, callback("manual")}},
        {"listing fails and so does manual",
         {failure(kTriggers, "ERROR: Not Found\n"),
          failure(callback("manual"), "ERROR: Not Found\n")},
         no_url_for("manual"),
         false,
         {kTriggers, callback("manual")}},
        {"listing not JSON",
         {answer(kTriggers, "Bad Gateway"), failure(callback("manual"), "ERROR: Not Found\n")},
         no_url_for("manual"),
         false,
         {kTriggers, callback("manual")}},
        {"listing without names",
         {answer(kTriggers, R"({"value": [{"name": 5}, {"id": "x"}]})"),
          failure(callback("manual"), "ERROR\n")},
         no_url_for("manual"),
         false,
         {kTriggers, callback("manual")}},
        {"no trigger gives a text value",
         {answer(kTriggers, R"({"value": [{"name": "Recurrence"}, {"name": "Timer"}]})"),
          answer(callback("Recurrence"), "not json"),
          answer(callback("Timer"), R"({"value": null, "method": "POST"})")},
         no_url_for("Recurrence, Timer"),
         false,
         {kTriggers, callback("Recurrence"), callback("Timer")}},
    };
    for (const auto& c : cases) {
        // The record starts empty for each case, so argvs can be compared with that case's
        // commands alone.
        FakeAz az(rules(c.rules));
        auto result = callback_call();
        // Shows the error text when a result was expected to succeed, and ends the test before the
        // wrong side of the result is read.
        ASSERT_EQ(result.ok(), c.ok) << c.label << ": " << error_of(result).value_or("");
        EXPECT_EQ(result.ok() ? result.value() : result.error(), c.result) << c.label;
        EXPECT_EQ(az.argvs(), c.argvs) << c.label;
    }
}

}  // namespace
}  // namespace zolm::azure
