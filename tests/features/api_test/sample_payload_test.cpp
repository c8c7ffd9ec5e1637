// The sample payload built from a workflow's definition in the workspace: its three sources in
// order, the Service Bus unwrap, the example values chosen by property name, and the folders it
// looks in.

#include "features/api_test/sample_payload.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "../../support/temp_dir.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using testing::TempDir;

const json kServiceBusTrigger = {
    {"type", "ServiceProvider"},
    {"inputs",
     {{"serviceProviderConfiguration", {{"serviceProviderId", "/serviceProviders/serviceBus"}}}}}};

json parse_json_action(std::string content, json schema) {
    return {{"type", "ParseJson"},
            {"inputs", {{"content", std::move(content)}, {"schema", std::move(schema)}}}};
}

class SamplePayload : public ::testing::Test {
  protected:
    std::string build(const json& document, const std::string& root = "logic_apps") {
        testing::write_file(dir_.path() / root / "wf" / "workflow.json", document.dump());
        return build_sample_payload(dir_.path().string(), "wf");
    }
    TempDir dir_;
};

TEST_F(SamplePayload, SourcesInOrder) {
    const json content_schema = {
        {"type", "object"},
        {"properties",
         {{"contentData",
           {{"type", "object"},
            {"properties", {{"a", {{"type", "string"}}}, {"n", {{"type", "integer"}}}}}}}}}};
    const json unwrapped = {{"a", "text"}, {"n", 0}};
    const json wrapped = {{"contentData", unwrapped}};
    const json trigger_schema = {
        {"type", "object"},
        {"properties",
         {{"orderId", {{"type", "string"}}},
          {"createdAt", {{"type", "string"}}},
          {"amount", {{"type", "number"}}},
          {"customer", {{"type", "object"}, {"properties", {{"name", {{"type", "string"}}}}}}}}}};
    const json http_trigger = {{"type", "Request"}, {"inputs", {{"schema", trigger_schema}}}};
    const std::string reads =
        "@{triggerBody()?['order']?['id']} @triggerBody()?['order']?['errorMessage'] "
        "@{triggerBody()?['order']?['id']}";

    const struct {
        const char* what;
        json document;
        json expected;
    } cases[] = {
        {"Service Bus: the parse action's schema without its contentData wrapper",
         {{"definition",
           {{"triggers", {{"When_messages_arrive", kServiceBusTrigger}}},
            {"actions", {{"Parse", parse_json_action("@triggerBody()", content_schema)}}}}}},
         unwrapped},
        {"another provider keeps the wrapper",
         {{"definition",
           {{"triggers",
             {{"t",
               {{"inputs",
                 {{"serviceProviderConfiguration",
                   {{"serviceProviderId", "/serviceProviders/serviceBusX"}}}}}}}}},
            {"actions", {{"Parse", parse_json_action("@triggerBody()", content_schema)}}}}}},
         wrapped},
        {"a second key keeps the wrapper",
         {{"triggers", {{"t", kServiceBusTrigger}}},
          {"actions",
           {{"Parse",
             parse_json_action("@triggerBody()", {{"properties",
                                                   {{"contentData", {{"type", "integer"}}},
                                                    {"other", {{"type", "boolean"}}}}}})}}}},
         {{"contentData", 0}, {"other", false}}},
        {"a parse action reading another action is passed over for the trigger's schema",
         {{"definition",
           {{"triggers", {{"manual", http_trigger}}},
            {"actions", {{"Parse", parse_json_action("@body('Get')", content_schema)}}}}}},
         {{"amount", 0},
          {"createdAt", "text"},
          {"customer", {{"name", "name"}}},
          {"orderId", "TEST-001"}}},
        {"one reading items( is taken; nested in a scope that sorts first",
         {{"definition",
           {{"actions",
             {{"A_scope",
               {{"type", "Scope"},
                {"actions",
                 {{"Inner", parse_json_action("@items('Loop')", {{"type", "boolean"}})}}}}},
              {"B_parse", parse_json_action("@triggerBody()", content_schema)}}}}}},
         false},
        {"branches: else, cases and default are walked",
         {{"actions",
           {{"If",
             {{"type", "If"},
              {"actions", json::object()},
              {"else",
               {{"actions",
                 {{"P", parse_json_action(
                            "@triggerOutputs()",
                            {{"type", "array"}, {"items", {{"type", "string"}}}})}}}}}}}}}},
         json::array({"text"})},
        {"trigger-body paths: nested, merged, written twice counts once",
         {{"definition", {{"actions", {{"Compose", {{"inputs", reads}}}}}}}},
         {{"order", {{"errorMessage", "Something went wrong"}, {"id", "TEST-001"}}}}},
        {"a shorter path first keeps its leaf",
         {{"actions",
           {{"C", {{"inputs", "@triggerBody()?['order'] @triggerBody()?['order']?['id']"}}}}}},
         {{"order", "text"}}},
        {"triggerOutputs() gives no path",
         {{"actions", {{"C", {{"inputs", "@triggerOutputs()?['body']"}}}}}},
         json::object()},
        {"only the first trigger's schema counts",
         {{"triggers",
           {{"a_first",
             {{"inputs",
               {{"schema",
                 {{"type", "object"}, {"properties", {{"x", {{"type", "integer"}}}}}}}}}}},
            {"b_second", http_trigger}}}},
         {{"x", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = build(c.document);
        EXPECT_EQ(json::parse(text), c.expected) << text;
        EXPECT_EQ(text, c.expected.dump(2));
    }
}

TEST_F(SamplePayload, FoldersAndFailuresGiveEmptyObject) {
    const json doc = {
        {"triggers",
         {{"t",
           {{"inputs",
             {{"schema",
               {{"type", "object"}, {"properties", {{"k", {{"type", "boolean"}}}}}}}}}}}}}};
    EXPECT_EQ(build(doc, "logic-apps"), "{\n  \"k\": false\n}");
    // Both folders: logic_apps wins.
    testing::write_file(dir_.path() / "logic_apps" / "wf" / "workflow.json", "{}");
    EXPECT_EQ(build_sample_payload(dir_.path().string(), "wf"), "{}");

    TempDir bare;
    testing::write_file(bare.path() / "wf" / "workflow.json", doc.dump());
    EXPECT_EQ(build_sample_payload(bare.path().string(), "wf"), "{\n  \"k\": false\n}");
    EXPECT_EQ(build_sample_payload(bare.path().string(), "missing"), "{}");
    testing::write_file(bare.path() / "broken" / "workflow.json", "{not json");
    EXPECT_EQ(build_sample_payload(bare.path().string(), "broken"), "{}");
}

TEST_F(SamplePayload, HostileDefinitionsEndQuicklyWithoutASample) {
    const auto write = [&](const std::string& text) {
        testing::write_file(dir_.path() / "logic_apps" / "wf" / "workflow.json", text);
        return build_sample_payload(dir_.path().string(), "wf");
    };
    // An expression left open: once it ran a backtracking matcher out of stack.
    const std::string open_path = R"({"x": "@{triggerBody()[')" + std::string(50'000, 'a') + "\"}";
    EXPECT_EQ(write(open_path), "{}");
    // A path longer than a sample can be nested is left out; the short one beside it is not.
    std::string long_path = R"({"x": "@{triggerBody())";
    for (int i = 0; i < 50'000; ++i)
        long_path += "['a']";
    long_path += R"(}", "y": "@{triggerBody()?['id']}"})";
    EXPECT_EQ(write(long_path), "{\n  \"id\": \"TEST-001\"\n}");

    // A schema nested beyond the reader's depth gives no sample (it took minutes and gigabytes).
    std::string deep = R"({"triggers": {"t": {"inputs": {"schema": )";
    for (int i = 0; i < 4'000; ++i)
        deep += R"({"type": "array", "items": )";
    deep += R"({"type": "integer"})" + std::string(4'000, '}') + "}}}}";
    EXPECT_EQ(write(deep), "{}");
}

TEST(SampleValues, DeepSchemasTakeTimeInProportionToTheirDepth) {
    // Every level of items used to copy the sample below it: 4,000 levels took 49 s and 2.4 GB.
    json schema = {{"type", "integer"}};
    for (int i = 0; i < 4'000; ++i) {
        json outer = {{"type", "array"}};
        outer["items"] = std::move(schema);
        schema = std::move(outer);
    }
    const auto start = std::chrono::steady_clock::now();
    json sample = sample_from_schema("", schema);
    // Milliseconds when each level is built once; ample for a sanitized build on a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    int depth = 0;
    for (const json* at = &sample; at->is_array(); at = &at->front())
        ++depth;
    EXPECT_EQ(depth, 4'000);
}

TEST(SampleValues, TextExamplesByPropertyName) {
    const json text_schema = {{"type", "string"}};
    const struct {
        std::string name;
        json schema;
        json expected;
    } cases[] = {
        {"updatedBy", text_schema, "2026-01-01T00:00:00Z"},
        {"validUntil", text_schema, "TEST-001"},
        {"userName", text_schema, "test-user"},
        {"fileName", text_schema, "fileName"},
        {"Environment", text_schema, "dev"},
        {"type", text_schema, "com.sample.event"},
        {"specversion", text_schema, "1.0"},
        {"module", text_schema, "ledger"},
        {"source", text_schema, "manual"},
        {"dataSchema", text_schema, "CloudEvent"},
        {"value", text_schema, "example"},
        {"amount", text_schema, "text"},
        {"count", {{"type", json::array({"null", "integer"})}}, 0},
        {"orderId", {{"type", json::array({"null", "string"})}}, "TEST-001"},
        {"untyped", {{"properties", {{"a", {{"type", "integer"}}}}}}, "text"},
        {"cloudEvent",
         {{"type", "object"}},
         {{"data",
           {{"msg",
             {{"content", json::object()},
              {"correlationId", "TEST-001"},
              {"identifier", "TEST-001"},
              {"parentId", ""},
              {"schema", ""}}}}},
          {"id", "TEST-001"},
          {"source", "manual"},
          {"specversion", "1.0"},
          {"time", "2026-01-01T00:00:00Z"},
          {"type", "com.sample.event"}}},
        {"data",
         {{"type", "object"}},
         {{"msg",
           {{"content", json::object()},
            {"correlationId", "TEST-001"},
            {"identifier", "TEST-001"},
            {"parentId", ""}}}}},
        {"payload", {{"type", "object"}}, json::object()},
        {"tags", {{"type", "array"}, {"items", {{"type", "string"}}}}, json::array({"text"})},
        {"rows",
         {{"type", "array"}, {"items", {{"type", "object"}}}},
         json::array({json::object()})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sample_for_property(c.name, c.schema), c.expected) << c.name;
    // A root without a type but with properties is the object of its properties.
    EXPECT_EQ(sample_from_schema(
                  "", {{"properties",
                        {{"Zeta", {{"type", "boolean"}}}, {"alpha", {{"type", "number"}}}}}})
                  .dump(),
              R"({"Zeta":false,"alpha":0})");
    EXPECT_EQ(example_value_for_key("zolm.workflow.error")["workflowStack"][0]["startTime"],
              "2026-01-01T10:00:00Z");
}

TEST(SampleValues, LeafExamples) {
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"errorCode", "Something went wrong"},
        {"Message", "Something went wrong"},
        {"statusCode", "TEST-001"},
        {"apiKey", "TEST-001"},
        {"createdDate", "2026-04-29T10:00:00Z"},
        {"status", "text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(example_leaf_value(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace zolm::features
