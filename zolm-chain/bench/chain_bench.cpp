// Cost of turning a site's workflow definitions into chains: the scan, the graph and the chains,
// on synthetic sites of growing size. No file or network work is measured.

#include <benchmark/benchmark.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "graph/chains.hpp"
#include "graph/workflow_graph.hpp"
#include "graph/workflow_scan.hpp"

namespace {

using nlohmann::json;
using namespace zolm::chain;

// The queue name passed here is what ties two workflows together: send_to("q0-a") in one
// definition and queue_trigger("q0-a") in another must spell it identically, though the sending
// side stores it under entityName and the trigger under queueName.
json send_to(const std::string& queue) {
    // nlohmann::json turns a braced list into an object when each element is a pair that starts
    // with a string. Empty braces would not do so, which is why empty values are spelled
    // json::object().
    return {{"type", "ServiceProvider"},
            {"inputs",
             {{"serviceProviderConfiguration",
               {{"connectionName", "serviceBus"},
                {"operationId", "sendMessage"},
                {"serviceProviderId", "/serviceProviders/serviceBus"}}},
              {"parameters",
               {{"entityName", queue},
                {"message",
                 {{"contentData", "@triggerBody()"}, {"contentType", "application/json"}}}}}}},
            {"runAfter", json::object()}};
}

json queue_trigger(const std::string& queue) {
    return {{"type", "ServiceProvider"},
            {"inputs",
             {{"serviceProviderConfiguration",
               {{"connectionName", "serviceBus"},
                {"operationId", "peekLockQueueMessages"},
                {"serviceProviderId", "/serviceProviders/serviceBus"}}},
              {"parameters", {{"queueName", queue}}}}},
            {"splitOn", "@triggerOutputs()?['body']"}};
}

json request_trigger() {
    return {{"type", "Request"}, {"kind", "Http"}, {"inputs", {{"method", "POST"}}}};
}

// Actions that carry no endpoint, as most of a real definition does.
void add_noise(json& actions, int count) {
    for (int i = 0; i < count; ++i) {
        // The index keeps the keys distinct; a repeated key would overwrite the earlier action and
        // shrink the definition. One group gets 6 + 4 + 8 + 5 + 3 = 26 of these actions.
        actions[std::string("Compose_").append(std::to_string(i))] = {
            {"type", "Compose"},
            {"inputs",
             {{"id", "@triggerBody()?['id']"}, {"step", i}, {"note", "reshaping the message"}}},
            {"runAfter", {{"Previous", {"Succeeded"}}}}};
    }
}

// Both parts are taken by value and moved into the result, so a temporary argument is not copied,
// while a named one such as entry_actions is copied once at the call.
json workflow(json triggers, json actions) {
    return {{"definition",
             {{"$schema",
               "https://schema.management.azure.com/providers/Microsoft.Logic/schemas/"
               "2016-06-01/workflowdefinition.json#"},
              {"contentVersion", "1.0.0.0"},
              {"triggers", std::move(triggers)},
              {"actions", std::move(actions)},
              {"outputs", json::object()}}},
            {"kind", "Stateful"}};
}

// names[i] belongs to definitions[i], and the scans index both with the same i, so the two vectors
// must grow together. The links are lines of the form "Source->Target:label" that go to
// build_graph beside the summaries.
struct Site {
    std::vector<std::string> names;
    std::vector<json> definitions;
    std::vector<std::string> links;
};

// Groups of five: an HTTP entry feeding three queue-driven steps, one of which calls a child
// workflow. Every third step also reports to one shared audit queue, the first groups publish to
// and subscribe to Event Grid, and every tenth group has a hand-written link.
Site make_site(int workflows) {
    Site site;
    const auto add = [&site](std::string name, json definition) {
        site.names.push_back(std::move(name));
        site.definitions.push_back(std::move(definition));
    };
    // The sink comes first, so it has index 0 and group g occupies indices 1 + 5g to 5 + 5g.
    // BM_ScanWarmDefinitions relies on this layout. A request for zero workflows still yields this
    // one.
    add("audit-sink", workflow({{"When_audit", queue_trigger("audit")}}, json::object()));
    // A group is added only if all five members fit. For 100 workflows the last g is 18, since 91
    // + 5 <= 100, which makes 19 groups and 96 names with the sink.
    for (int g = 0; static_cast<int>(site.names.size()) + 5 <= workflows; ++g) {
        const std::string number = std::to_string(g);
        const std::string p = std::string("g").append(number).append("-");
        // The group number in the prefix keeps queues private to their group: g3-entry sends to
        // "q3-a", which g3-route listens on. Without it all groups would merge through the same
        // queues; only "audit" is meant to be shared.
        const std::string q = std::string("q").append(number).append("-");

        json entry_actions = json::object();
        add_noise(entry_actions, 6);
        // The send sits inside a container action rather than at the top level, as do those in
        // For_each and Condition below, so the definitions hold endpoints at more than one depth.
        entry_actions["Scope_send"] = {{"type", "Scope"},
                                       {"actions", {{"Send", send_to(q + "a")}}}};
        // Groups 0 and 1 publish and groups 2 to 4 subscribe, so no group does both, and the Event
        // Grid part stays the same size however large the site grows.
        if (g < 2) {
            entry_actions["Publish"] = {
                {"type", "Http"},
                {"inputs",
                 {{"method", "POST"}, {"headers", {{"aeg-sas-key", "@parameters('k')"}}}}}};
        }
        json entry_triggers = {{"manual", request_trigger()}};
        if (g >= 2 && g < 5) entry_triggers["On_event"] = {{"type", "EventGridTrigger"}};
        add(p + "entry", workflow(entry_triggers, entry_actions));

        json route = json::object();
        add_noise(route, 4);
        route["For_each"] = {{"type", "Foreach"}, {"actions", {{"Send", send_to(q + "b")}}}};
        // The child is named by its bare workflow name, which must match the name given to add for
        // the child below.
        route["Call_child"] = {{"type", "Workflow"},
                               {"inputs", {{"host", {{"workflow", {{"id", p + "child"}}}}}}}};
        add(p + "route", workflow({{"When_a", queue_trigger(q + "a")}}, route));

        json transform = json::object();
        add_noise(transform, 8);
        // The two branches send to different queues: the main one to the group's next step, the
        // else branch to the shared audit queue. That gives audit-sink one sender per group, 19 of
        // them at 100 workflows.
        transform["Condition"] = {{"type", "If"},
                                  {"expression", {{"and", json::array()}}},
                                  {"actions", {{"Send", send_to(q + "c")}}},
                                  {"else", {{"actions", {{"Audit", send_to("audit")}}}}}};
        add(p + "transform", workflow({{"When_b", queue_trigger(q + "b")}}, transform));

        json deliver = json::object();
        add_noise(deliver, 5);
        deliver["Call_function"] = {{"type", "Function"},
                                    {"inputs", {{"function", {{"connectionName", "fn-deliver"}}}}}};
        deliver["Post"] = {{"type", "Http"},
                           {"inputs", {{"method", "POST"}, {"uri", "https://example.invalid"}}}};
        add(p + "deliver", workflow({{"When_c", queue_trigger(q + "c")}}, deliver));

        json child = json::object();
        add_noise(child, 3);
        add(p + "child", workflow({{"manual", request_trigger()}}, child));

        // Groups 0, 10, 20 and so on get a line such as "g0-deliver->g0-child:handoff". Its target
        // is also called by the route step, so the child is named from two places. A site of 100
        // has two such lines, for groups 0 and 10.
        if (g % 10 == 0) site.links.push_back(p + "deliver->" + p + "child:handoff");
    }
    // Fills the remainder so that the site has exactly the requested size, which is also the N
    // reported for complexity. At 100 this adds lonely-96 to lonely-99; numbering by current size
    // keeps the names unique.
    while (static_cast<int>(site.names.size()) < workflows) {
        add(std::string("lonely-").append(std::to_string(site.names.size())),
            workflow(
                {{"Recurrence", {{"type", "Recurrence"}, {"recurrence", {{"frequency", "Day"}}}}}},
                json::object()));
    }
    return site;
}

// Builds each size once and shares it among the benchmarks, also when the library calls a function
// again to settle its iteration count. References stay valid because std::map does not move its
// elements on insertion. The map has no lock, so this relies on the benchmarks running without
// extra threads.
const Site& site_of(int workflows) {
    static std::map<int, Site> sites;
    auto it = sites.find(workflows);
    // The lookup comes first because the argument of emplace is evaluated even when the key
    // exists, which would build a whole site only to discard it.
    if (it == sites.end()) it = sites.emplace(workflows, make_site(workflows)).first;
    return it->second;
}

std::vector<WorkflowSummary> scan(const Site& site) {
    std::vector<WorkflowSummary> summaries;
    summaries.reserve(site.names.size());
    for (std::size_t i = 0; i < site.names.size(); ++i) {
        summaries.push_back(parse_workflow(site.names[i], site.definitions[i]));
    }
    return summaries;
}

void BM_Scan(benchmark::State& state) {
    const Site& site = site_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The returned vector is a temporary that dies within the iteration, so freeing the
        // summaries is part of the measured time.
        benchmark::DoNotOptimize(scan(site));
    }
    // Gives the library the N for its complexity fit; the Complexity call in site_sizes depends on
    // each benchmark setting it.
    state.SetComplexityN(state.range(0));
}

// The same number of scans over five definitions that stay in cache: the cost of the scan itself,
// without the cache misses of walking ten thousand scattered definitions.
void BM_ScanWarmDefinitions(benchmark::State& state) {
    const Site& site = site_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<WorkflowSummary> summaries;
        summaries.reserve(site.names.size());
        for (std::size_t i = 0; i < site.names.size(); ++i) {
            // The 1 skips audit-sink, so the index cycles through group 0: i = 7 reads
            // definitions[3], the transform step. The site must hold at least one full group, that
            // is six workflows. Names still come from the whole site and need not match the
            // definition.
            summaries.push_back(parse_workflow(site.names[i], site.definitions[1 + i % 5]));
        }
        benchmark::DoNotOptimize(summaries);
    }
    state.SetComplexityN(state.range(0));
}

std::vector<std::string> definition_texts(const Site& site) {
    std::vector<std::string> texts;
    texts.reserve(site.definitions.size());
    for (const auto& definition : site.definitions)
        texts.push_back(definition.dump());
    return texts;
}

// What discovery does per workflow: parse the definition's text as az or the definition cache
// hands it over, then scan the fresh tree while it is still in cache.
std::vector<WorkflowSummary> parse_and_scan(const Site& site,
                                            const std::vector<std::string>& texts) {
    std::vector<WorkflowSummary> summaries;
    summaries.reserve(site.names.size());
    for (std::size_t i = 0; i < site.names.size(); ++i) {
        // The parsed tree lives only until the end of this statement, so a summary must own
        // whatever it keeps from it. Parsing and freeing the tree are both timed.
        summaries.push_back(parse_workflow(site.names[i], json::parse(texts[i])));
    }
    return summaries;
}

void BM_ParseAndScan(benchmark::State& state) {
    const Site& site = site_of(static_cast<int>(state.range(0)));
    // The texts are made before the loop, so serializing the definitions is not measured.
    const auto texts = definition_texts(site);
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_and_scan(site, texts));
    }
    state.SetComplexityN(state.range(0));
}

// Discovery's whole cost after the definitions have arrived: parse and scan each, the graph, the
// chains.
void BM_Discovery(benchmark::State& state) {
    const Site& site = site_of(static_cast<int>(state.range(0)));
    const auto texts = definition_texts(site);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            discover_chains(build_graph(parse_and_scan(site, texts), site.links)));
    }
    state.SetComplexityN(state.range(0));
}

void BM_Graph(benchmark::State& state) {
    const Site& site = site_of(static_cast<int>(state.range(0)));
    // Scanned once outside the loop and const, so every iteration builds the graph from the same
    // input and only build_graph is timed.
    const auto summaries = scan(site);
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_graph(summaries, site.links));
    }
    state.SetComplexityN(state.range(0));
}

void BM_Chains(benchmark::State& state) {
    const Site& site = site_of(static_cast<int>(state.range(0)));
    const auto graph = build_graph(scan(site), site.links);
    std::size_t chains = 0;
    for (auto _ : state) {
        const auto result = discover_chains(graph);
        chains = result.size();
        benchmark::DoNotOptimize(result);
    }
    // The graph does not change between iterations, so the count from the last one stands for all
    // of them. It is reported as a plain value, neither averaged nor turned into a rate.
    state.counters["chains"] = static_cast<double>(chains);
    state.SetComplexityN(state.range(0));
}

void BM_ScanGraphChains(benchmark::State& state) {
    const Site& site = site_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Differs from BM_Discovery only in scanning trees already in memory, so the gap between
        // the two is the cost of parsing the texts.
        benchmark::DoNotOptimize(discover_chains(build_graph(scan(site), site.links)));
    }
    state.SetComplexityN(state.range(0));
}

void site_sizes(benchmark::internal::Benchmark* b) {
    // Sizes a factor of ten apart give the fit a wide range; oAuto lets the library pick the curve
    // that matches best.
    b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oAuto);
}

BENCHMARK(BM_Scan)->Apply(site_sizes);
BENCHMARK(BM_ScanWarmDefinitions)->Apply(site_sizes);
BENCHMARK(BM_ParseAndScan)->Apply(site_sizes);
BENCHMARK(BM_Discovery)->Apply(site_sizes);
BENCHMARK(BM_Graph)->Apply(site_sizes);
BENCHMARK(BM_Chains)->Apply(site_sizes);
BENCHMARK(BM_ScanGraphChains)->Apply(site_sizes);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which must be at global scope to
// be the program's entry point.
BENCHMARK_MAIN();
