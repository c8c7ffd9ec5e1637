// The request tester on the test host: its first opening, editing with the preview and its
// warnings, a request to a loopback server with its activity entry, saved requests and the last
// request (typed right before closing included), the API Management key look-up with the fake
// az, and a scan of the log and of every file for the keys the test used.

#include "features/api_test/api_test_panel.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "../../support/busy_pool.hpp"
#include "../../support/dom_queries.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/loopback_server.hpp"
#include "../../support/temp_dir.hpp"
#include "features/api_test/api_test_state.hpp"
#include "features/api_test/request_store.hpp"
#include "records/activity_log.hpp"
#include "services/azure/curl_post.hpp"
#include "ui/pending_writes.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using testing::answer;
using testing::failure;
using testing::FakeAz;
using testing::LoopbackServer;
using testing::rules;
using ui::testing::DomNode;
using ui::testing::TestHost;
using Argv = std::vector<std::string>;

constexpr const char* kSub = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
constexpr const char* kQueryKey = "FUNC-code-55aa";
constexpr const char* kHeaderKey = "HDR-key-66bb";
constexpr const char* kApimKey = "APIM-primary-77cc";
const std::string kService =
    "https://management.azure.com/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/"
    "resourceGroups/rg-apim/providers/Microsoft.ApiManagement/service/orders";

class ApiTestPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        records::clear_activity();
        records::open_activity_log(dir_.path().string());
    }
    void TearDown() override { host_.reset(); }

    void mount(std::string subscription = kSub) {
        host_ = std::make_unique<TestHost>([this, subscription] {
            return ui::component(ApiTestPanel, ApiTestPanelProps{profile(), subscription},
                                 "ApiTestPanel");
        });
    }
    std::string profile() const { return (dir_.path() / "profile").string(); }
    TestHost& host() { return *host_; }
    std::vector<DomNode*> all(std::string_view cls) { return host().dom().by_class(cls); }
    DomNode* one(std::string_view cls) { return testing::first_with_class(host().dom(), cls); }
    std::string text_of(std::string_view cls) {
        return testing::text_with_class(host().dom(), cls);
    }
    DomNode* button(const std::string& label) {
        return testing::button_labelled(host().dom(), label);
    }
    bool disabled(DomNode* node) { return node && node->attr("disabled").has_value(); }
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (auto* n : all("api-preview-warn"))
            out.push_back(n->text_content());
        return out;
    }

    testing::TempDir dir_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(ApiTestPanelTest, FirstOpeningEditingAndThePreview) {
    mount();
    EXPECT_EQ(one("api-method-select")->value, "POST");
    EXPECT_EQ(one("api-url-input")->value, "");
    ASSERT_EQ(all("api-header-row").size(), 1u);
    EXPECT_EQ(one("api-header-key")->value, "Content-Type");
    EXPECT_EQ(one("api-header-val")->value, "application/json");
    EXPECT_EQ(one("trigger-editor")->value, "{}");
    EXPECT_EQ(one("trigger-saved"), nullptr);
    EXPECT_EQ(one("trigger-response"), nullptr);
    EXPECT_TRUE(disabled(button("Send")));
    EXPECT_EQ(text_of("api-preview"),
              "curl -X POST \\\n  -H \"Content-Type: application/json\" \\\n  <url>");
    // Written from the first render on, owner-only: the next panel starts from it.
    host().settle();
    EXPECT_EQ(load_last_request(profile()), default_request());

    host().input(one("api-url-input"), " ");
    EXPECT_FALSE(disabled(button("Send"))) << "emptiness, not blankness";
    host().input(one("api-url-input"), "");
    EXPECT_TRUE(disabled(button("Send")));

    host().click(button("+ Header"));
    ASSERT_EQ(all("api-header-row").size(), 2u);
    EXPECT_TRUE(warnings().empty());
    host().input(all("api-header-key")[1], "X-Test");
    host().input(all("api-header-val")[1], "   ");
    host().click(button("+ Header"));
    host().input(all("api-header-key")[2], "B");
    EXPECT_EQ(warnings(), std::vector<std::string>{"⚠ empty value for: X-Test, B"});
    host().input(all("api-header-key")[2], "x-functions-key");
    host().input(all("api-header-val")[2], kHeaderKey);
    EXPECT_EQ(text_of("api-preview"),
              "curl -X POST \\\n  -H \"Content-Type: application/json\" \\\n"
              "  -H \"X-Test:    \" \\\n  -H \"x-functions-key: ••••••••\" \\\n  <url>");

    host().click(all("api-header-remove")[0]);
    host().click(all("api-header-remove")[0]);
    host().click(all("api-header-remove")[0]);
    EXPECT_TRUE(all("api-header-row").empty());
    EXPECT_EQ(text_of("api-preview"), "curl -X POST \\\n  <url>");

    host().change(one("api-method-select"), "PUT");
    host().input(one("trigger-editor"), "{\"z\":1,\"a\":[1,2]}");
    host().click(button("Format"));
    EXPECT_EQ(one("trigger-editor")->value, "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"z\": 1\n}");
    host().input(one("trigger-editor"), "not json");
    host().click(button("Format"));
    EXPECT_EQ(one("trigger-editor")->value, "not json");

    host().settle();  // the last write lands before the next panel reads
    host_.reset();
    mount();
    EXPECT_EQ(one("api-method-select")->value, "PUT");
    EXPECT_TRUE(all("api-header-row").empty());
    EXPECT_EQ(one("trigger-editor")->value, "not json");
}

TEST_F(ApiTestPanelTest, SendsLogsWithoutSecretsAndShowsTheAnswer) {
    LoopbackServer server;
    mount();
    // The answer waits until the button was seen sending.
    const std::string url = server.url("/held/404") + "?code=" + kQueryKey;
    host().input(one("api-url-input"), url);
    host().click(button("+ Header"));
    host().input(all("api-header-key")[1], "x-functions-key");
    host().input(all("api-header-val")[1], kHeaderKey);
    host().input(one("trigger-editor"), "{\"b\":1,\"a\":[]}");
    host().click(button("Send"));
    EXPECT_TRUE(disabled(button("Sending...")));
    EXPECT_EQ(one("trigger-response"), nullptr);
    server.release();
    host().settle();

    EXPECT_EQ(server.seen().back().method, "POST");
    EXPECT_EQ(server.seen().back().body, "{\"b\":1,\"a\":[]}");
    const auto pill = host().dom().find(
        [](const DomNode& n) { return n.tag == "span" && n.has_class("trigger-status"); });
    EXPECT_EQ(pill->attr("class"), "trigger-status warn");
    EXPECT_EQ(pill->text_content(), "404");
    EXPECT_EQ(text_of("trigger-response-body"), "{\n  \"a\": [],\n  \"b\": 1\n}");
    EXPECT_FALSE(disabled(button("Send")));

    auto log = records::activity_snapshot();
    EXPECT_EQ(log.back().level, records::ActivityLevel::Warn);
    EXPECT_EQ(log.back().action, "API test non-2xx");
    EXPECT_EQ(log.back().target, "POST " + server.url("/held/404") + " (404)");

    host().input(one("api-url-input"), "-o/tmp/zolm-owned");
    host().click(button("Send"));
    host().settle();
    EXPECT_EQ(text_of("trigger-response-body"),
              "Refused to send: only http:// and https:// addresses can be requested.");
    log = records::activity_snapshot();
    EXPECT_EQ(log.back().level, records::ActivityLevel::Error);
    EXPECT_EQ(log.back().action, "API test failed");

    host().input(one("api-url-input"), server.url("/status/200") + "?code=" + kQueryKey);
    host().click(button("Send"));
    host().settle();
    log = records::activity_snapshot();
    EXPECT_EQ(log.back().level, records::ActivityLevel::Ok);
    EXPECT_EQ(log.back().target, "POST " + server.url("/status/200") + " (200)");

    // A server that echoes the request: its keys, as sent and percent-decoded, are masked in the
    // logged body.
    host().input(one("api-url-input"), server.url("/status/400") + "?code=" + kQueryKey + "%2B%3D");
    host().input(one("trigger-editor"), std::string("{\"code\":\"") + kQueryKey +
                                            "+=\",\"key\":\"" + kHeaderKey + "\",\"n\":1}");
    host().click(button("Send"));
    host().settle();
    EXPECT_EQ(records::activity_snapshot().back().detail,
              R"({"code":"••••••••","key":"••••••••","n":1})");

    // Only the request files hold the keys (they are the request), and they are owner-only.
    records::flush_activity_writes();
    for (const auto& event : records::activity_snapshot()) {
        for (const char* key : {kQueryKey, kHeaderKey}) {
            EXPECT_EQ((event.target + event.detail).find(key), std::string::npos) << event.target;
        }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
        if (!entry.is_regular_file()) continue;
        const std::string text = testing::read_file(entry.path());
        if (text.find(kQueryKey) == std::string::npos && text.find(kHeaderKey) == std::string::npos)
            continue;
        EXPECT_EQ(entry.path().filename(), "_api-test-last.json") << entry.path();
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
    }
}

// A server that echoes the request in a non-2xx body, in the spellings servers use: the Basic
// credentials curl makes of the address's user and password, and the request's secrets written
// with JSON escapes. The logged body holds none of them; what is not secret stays as written.
TEST_F(ApiTestPanelTest, EchoedSecretsAreMaskedInEverySpelling) {
    LoopbackServer server;
    const std::string authority = server.url("").substr(std::string("http://").size());
    mount();
    host().click(button("+ Header"));
    host().click(button("+ Header"));
    host().input(all("api-header-key")[2], "X-Trace");
    host().input(all("api-header-val")[2], "v/1+2");
    const struct {
        const char* what;
        std::string url;  // after "http://"
        std::string header;
        std::string value;
        std::string logged;
    } cases[] = {
        // base64 of "bob:p@ss>w?rd", as curl decodes the address's user and password
        {"Basic, plainly", "bob:p%40ss%3Ew%3Frd@" + authority + "/echo/401/plain", "", "",
         R"(["Basic ••••••••","v/1+2"])"},
        // base64 of "bob:pa$$?w0rd" holds "/" and "=", which the server escapes
        {"Basic, escaped", "bob:pa%24%24%3Fw0rd@" + authority + "/echo/401/web", "", "",
         R"(["Basic ••••••••","v\/1\u002B2"])"},
        {"a key, upper-case hex", authority + "/echo/400/web", "x-functions-key",
         "k+y&1/2=", R"(["••••••••","v\/1\u002B2"])"},
        {"a key, lower-case hex", authority + "/echo/400/lower", "x-functions-key",
         "k+y&1/2=", R"(["••••••••","v\/1\u002b2"])"},
        {"quote and backslash", authority + "/echo/400/plain", "X-Api-Key", R"(q"u\o<t>e'=)",
         R"(["••••••••","v/1+2"])"},
        {"markup characters", authority + "/echo/400/web", "X-Api-Key", R"(q"u\o<t>e'=)",
         R"(["••••••••","v\/1\u002B2"])"},
        {"every character, one beyond the first plane", authority + "/echo/400/every",
         "X-Secret-Token", "pässwörd😀", R"(["••••••••","v\u002F1\u002B2"])"},
        {"the address's code", authority + "/echo/400/every?code=K%2Bey%3D&x=1", "", "",
         R"(["v\u002F1\u002B2","code\u003D••••••••\u0026x\u003D1"])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host().input(one("api-url-input"), "http://" + c.url);
        host().input(all("api-header-key")[1], c.header);
        host().input(all("api-header-val")[1], c.value);
        host().click(button("Send"));
        host().settle();
        const auto entry = records::activity_snapshot().back();
        EXPECT_EQ(entry.action, "API test non-2xx");
        EXPECT_EQ(entry.detail, c.logged);
    }
}

// The answers that once froze or killed the panel: 100,000 arrays deep, 2,000 deep in 4 KB
// (formatted, 8 MB) and a flat 8 MB document. Each is shown as received, the large one cut at the
// read limit, with a note saying so; the formatting was tried in the request's job, so a render
// with the answer on show stays quick.
TEST_F(ApiTestPanelTest, HeavyAnswersAreShownAsReceivedWithANote) {
    LoopbackServer server;
    mount();
    host().input(one("api-url-input"), server.url("/status/200"));
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    std::string flat = "[";
    while (flat.size() < 8'000'000)
        flat += "12345678,";
    flat += "0]";
    const std::string too_deep =
        "Shown as received, not formatted: nesting deeper than 512 levels.";
    const struct {
        const char* what;
        std::string body;
        std::string shown;
        std::string note;
    } cases[] = {
        {"100,000 deep", nested(100000), nested(100000), too_deep},
        {"2,000 deep", nested(2000), nested(2000), too_deep},
        {"flat 8 MB", flat, flat.substr(0, azure::kCurlBodyLimit),
         fmt::format(
             "Only the first 256 KiB of the response is shown: {} more bytes were not read.",
             flat.size() - azure::kCurlBodyLimit)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host().input(one("trigger-editor"), c.body);
        host().click(button("Send"));
        host().settle();
        EXPECT_EQ(one("trigger-status")->text_content(), "200");
        EXPECT_TRUE(text_of("trigger-response-body") == c.shown);
        EXPECT_EQ(warnings(), std::vector<std::string>{c.note});
        // Typing renders the panel with the answer on show: nothing is worked out again.
        host().input(one("trigger-editor"), "{}");
        const auto started = std::chrono::steady_clock::now();
        host().input(one("api-url-input"), server.url("/status/200") + "?x=1");
        host().input(one("api-url-input"), server.url("/status/200"));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
            << "two renders";
    }
    host().click(button("⎘ Copy"));
    EXPECT_TRUE(host().copied().back() == flat.substr(0, azure::kCurlBodyLimit));
}

// A body that breaks off after the status is no success: the status with what went wrong, the
// bytes that came marked partial, and a warning in the activity log; a whole answer beside it.
// A 2xx answer may hold the server's own secrets (keys it lists, tokens it issues), which no
// masking of the request's knows: of one that broke off the log keeps only how many bytes came,
// while the part of a non-2xx one is logged as non-2xx bodies are.
TEST_F(ApiTestPanelTest, AnAnswerThatBreaksOffIsShownAsPartialAndLoggedAsAWarning) {
    LoopbackServer server;
    mount();
    // The server sends the request's body over and over: the issued token is its own, not one of
    // the request's secrets.
    const std::string issued = "token=ISSUED-TOKEN-4d1c;";
    const auto repeated = [](const std::string& text, std::size_t size) {
        std::string out;
        while (out.size() < size)
            out += text;
        return out.substr(0, size);
    };
    const std::string broke_off =
        "curl exit code 18: the connection closed before the whole body came";
    const std::string partial_note =
        "Partial body: the transfer failed after 40001 bytes; what came is shown as received.";
    const struct {
        const char* what;
        std::string path;
        std::string sent;
        std::string status;
        std::string pill_class;
        std::vector<std::string> failure;
        std::vector<std::string> note;
        records::ActivityLevel level;
        std::string action;
        std::string detail;
    } cases[] = {
        {"a 2xx closed after 40,001 of 100,000 bytes",
         "/cut/100000/40001",
         issued,
         "200",
         "trigger-status warn",
         {broke_off},
         {partial_note},
         records::ActivityLevel::Warn,
         "API test incomplete",
         broke_off + "; 40001 bytes came."},
        {"a non-2xx closed after 40,001 of 100,000 bytes",
         "/cut/100000/40001/503",
         "busy ",
         "503",
         "trigger-status warn",
         {broke_off},
         {partial_note},
         records::ActivityLevel::Warn,
         "API test incomplete",
         broke_off + "; partial body: " + repeated("busy ", kLoggedBodyLimit) +
             "… (38001 more bytes not logged)"},
        {"a whole answer",
         "/cut/40001/40001",
         issued,
         "200",
         "trigger-status ok",
         {},
         {},
         records::ActivityLevel::Ok,
         "API test",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host().input(one("api-url-input"), server.url(c.path));
        host().input(one("trigger-editor"), c.sent);
        host().click(button("Send"));
        host().settle();
        const DomNode* pill = one("trigger-status");
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->attr("class"), c.pill_class);
        EXPECT_EQ(pill->text_content(), c.status);
        std::vector<std::string> failure;
        for (auto* n : all("trigger-response-failure"))
            failure.push_back(n->text_content());
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(warnings(), c.note);
        EXPECT_TRUE(text_of("trigger-response-body") == repeated(c.sent, 40001))
            << "the panel shows what came";

        const auto entry = records::activity_snapshot().back();
        EXPECT_EQ(entry.level, c.level);
        EXPECT_EQ(entry.action, c.action);
        EXPECT_EQ(entry.target, "POST " + server.url(c.path) + " (" + c.status + ")");
        EXPECT_EQ(entry.detail, c.detail);
    }
    records::flush_activity_writes();
    EXPECT_EQ(testing::read_file(dir_.path() / "activity.jsonl").find("ISSUED-TOKEN"),
              std::string::npos)
        << "no part of a 2xx body reaches the log";
}

// A header line pasted whole into a name box: the request is refused by the header's row, blank
// rows counted, and neither the refusal, the activity entry, the preview and its warning nor any
// file but the request's own holds the pasted token.
TEST_F(ApiTestPanelTest, APastedHeaderLineIsRefusedByItsRowAndNeverShown) {
    LoopbackServer server;
    const std::string token = "eyJhbGciOiJIUzI1NiJ9.pastedDEF123";
    mount();
    host().input(one("api-url-input"), server.url("/status/200"));
    host().click(button("+ Header"));
    host().click(button("+ Header"));
    host().input(all("api-header-key")[2], "Authorization: Bearer " + token);
    EXPECT_EQ(text_of("api-preview"),
              "curl -X POST \\\n  -H \"Content-Type: application/json\" \\\n"
              "  -H \"Authorization: ••••••••: \" \\\n  " +
                  server.url("/status/200"));
    EXPECT_EQ(warnings(), std::vector<std::string>{"⚠ empty value for: Authorization: ••••••••"});
    host().click(button("Send"));
    host().settle();
    const std::string refused = "Refused to send: header 3: a name may not hold ':' or a blank.";
    EXPECT_EQ(text_of("trigger-response-body"), refused);
    const auto entry = records::activity_snapshot().back();
    EXPECT_EQ(entry.action, "API test failed");
    EXPECT_EQ(entry.detail, refused);
    EXPECT_TRUE(server.seen().empty());

    records::flush_activity_writes();
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir_.path())) {
        if (!file.is_regular_file() || file.path().filename() == "_api-test-last.json") continue;
        EXPECT_EQ(testing::read_file(file.path()).find(token), std::string::npos) << file.path();
    }
}

// Where the request's key may still come back: written into the path by a slip (the log keeps the
// path with its value masked), and echoed by an answer that broke off inside it (no first
// characters of it are logged).
TEST_F(ApiTestPanelTest, AKeyInThePathOrInABrokenEchoIsNotLogged) {
    LoopbackServer server;
    mount();
    const std::string key = "KEYabc123";
    host().input(one("api-url-input"), server.url("/status/404&code=") + key);
    host().click(button("Send"));
    host().settle();
    EXPECT_EQ(records::activity_snapshot().back().target,
              "POST " + server.url("/status/404&code=••••••••") + " (404)");
    EXPECT_EQ(text_of("api-preview").find(key), std::string::npos) << text_of("api-preview");

    // The server sends the request's body back and closes after 10 of its bytes: "code=KEYab".
    host().input(one("api-url-input"), server.url("/cut/1000/10/500") + "?code=" + key);
    host().input(one("trigger-editor"), "code=" + key + "&");
    host().click(button("Send"));
    host().settle();
    const auto entry = records::activity_snapshot().back();
    EXPECT_EQ(entry.action, "API test incomplete");
    EXPECT_EQ(entry.detail,
              "curl exit code 18: the connection closed before the whole body came; partial "
              "body: code=••••••••");
    records::flush_activity_writes();
    EXPECT_EQ(testing::read_file(dir_.path() / "activity.jsonl").find("KEYab"), std::string::npos);
}

// A request that got no answer says why beside status 0, which stays an error, and logs the
// same reason, never the address's key.
TEST_F(ApiTestPanelTest, ARequestThatGetsNoAnswerSaysWhy) {
    mount();
    const std::string address =
        "http://127.0.0.1:" + std::to_string(testing::free_loopback_port()) + "/orders";
    host().input(one("api-url-input"), address + "?code=" + kQueryKey);
    host().click(button("Send"));
    host().settle();
    const std::string reason = "curl exit code 7: could not connect to the server";
    const DomNode* pill = one("trigger-status");
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->attr("class"), "trigger-status error");
    EXPECT_EQ(pill->text_content(), "0");
    EXPECT_EQ(text_of("trigger-response-failure"), reason);
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(text_of("trigger-response-body"), "");

    const auto entry = records::activity_snapshot().back();
    EXPECT_EQ(entry.level, records::ActivityLevel::Error);
    EXPECT_EQ(entry.action, "API test failed");
    EXPECT_EQ(entry.target, "POST " + address);
    EXPECT_EQ(entry.detail, reason);
}

TEST_F(ApiTestPanelTest, SavedRequestsRoundTripAndATraversalNameIsRefused) {
    testing::write_file(dir_.path() / "profiles.json", "[\"kept\"]");
    mount();
    EXPECT_TRUE(disabled(button("Save")));
    host().change(one("api-method-select"), "GET");
    host().input(one("api-url-input"), "https://h/orders");
    host().input(one("trigger-save-input"), "../../profiles");
    host().click(button("Save"));
    EXPECT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings().front().find("cannot be a name"), std::string::npos);
    EXPECT_EQ(testing::read_file(dir_.path() / "profiles.json"), "[\"kept\"]");
    EXPECT_EQ(one("trigger-saved"), nullptr);

    host().input(one("trigger-save-input"), "orders");
    host().click(button("Save"));
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(one("trigger-save-input")->value, "");
    host().input(one("trigger-save-input"), "Audit");
    host().click(button("Save"));
    EXPECT_EQ(text_of("trigger-pills"), "Auditorders");

    host().change(one("api-method-select"), "DELETE");
    host().input(one("api-url-input"), "https://h/other");
    host().click(button("orders"));
    EXPECT_EQ(one("api-method-select")->value, "GET");
    EXPECT_EQ(one("api-url-input")->value, "https://h/orders");
    host().settle();
    EXPECT_EQ(load_last_request(profile())->url, "https://h/orders");
}

// Both files written at every keystroke (the request, the API Management fields) end as typed.
TEST_F(ApiTestPanelTest, FastTypingLeavesTheLastRequestAsTyped) {
    mount();
    const std::string url = "https://host.example/orders/{id}?page=2";
    std::string typed;
    for (char c : url) {
        typed.push_back(c);
        host().input(one("api-url-input"), typed);
        host().input(one("trigger-editor"), "{\"n\": " + std::to_string(typed.size()) + "}");
        host().input(all("api-apim-input")[0], "rg-" + typed);
        host().input(all("api-apim-input")[1], "svc-" + typed);
    }
    EXPECT_EQ(one("api-url-input")->value, url);
    host().settle();
    const auto last = load_last_request(profile());
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->url, url);
    EXPECT_EQ(last->body, "{\"n\": " + std::to_string(url.size()) + "}");
    EXPECT_EQ(load_apim_config(profile()), (records::ApimConfig{"rg-" + url, "svc-" + url}));
}

// Typed and closed at once, while long jobs hold every pool thread so the writes are still
// queued: the next panel reads what was typed last, and the exit writes what it was given last.
TEST_F(ApiTestPanelTest, WhatIsTypedRightBeforeClosingComesBackAndLandsAtExit) {
    mount();
    host().settle();
    testing::BusyPool busy;
    host().input(one("api-url-input"), "https://orders.example/v1");
    host().input(all("api-apim-input")[0], "rg-typed");
    host_.reset();

    mount();
    EXPECT_EQ(one("api-url-input")->value, "https://orders.example/v1");
    EXPECT_EQ(all("api-apim-input")[0]->value, "rg-typed");

    host().input(one("api-url-input"), "https://orders.example/v2");
    host().input(all("api-apim-input")[1], "svc-typed");
    host_.reset();
    ASSERT_TRUE(ui::finish_pending_writes(std::chrono::seconds(120)));
    EXPECT_EQ(load_last_request(profile()).value().url, "https://orders.example/v2");
    EXPECT_EQ(load_apim_config(profile()), (records::ApimConfig{"rg-typed", "svc-typed"}));
}

TEST_F(ApiTestPanelTest, ApimKeyLookupFillsTheHeaderAndMasksIt) {
    const Argv find = {"resource",        "list",
                       "--subscription",  kSub,
                       "--resource-type", "Microsoft.ApiManagement/service",
                       "--query",         "[?name=='orders'] | [0].resourceGroup",
                       "--output",        "tsv"};
    const Argv list = {
        "rest",     "--method", "GET", "--url", kService + "/subscriptions?api-version=2022-08-01",
        "--output", "json"};
    const Argv secrets = {"rest",
                          "--method",
                          "POST",
                          "--url",
                          kService + "/subscriptions/sub-1/listSecrets?api-version=2022-08-01",
                          "--output",
                          "json"};
    FakeAz az(rules(
        {answer(find, "rg-apim\n"),
         answer(list, R"({"value":[{"name":"sub-1","properties":{"displayName":"Starter"}}]})"),
         {{"argv", secrets},
          {"stdout", json{{"primaryKey", kApimKey}}.dump()},
          {"wait_for_state", {{"header", "typed"}}}}}));
    mount();
    EXPECT_TRUE(disabled(button("Find RG")));
    host().input(one("api-url-input"), "https://orders.azure-api.net/orders/v1");
    EXPECT_EQ(all("api-apim-input")[1]->value, "orders");
    host().settle();  // written off the UI thread
    EXPECT_EQ(load_apim_config(profile()), (records::ApimConfig{"", "orders"}));

    host().click(button("Find RG"));
    host().settle();
    EXPECT_EQ(all("api-apim-input")[0]->value, "rg-apim");
    host().click(button("List subscriptions"));
    host().settle();
    ASSERT_NE(button("Starter"), nullptr);
    auto log = records::activity_snapshot();
    EXPECT_EQ(log.back().action, "APIM subscriptions listed");
    EXPECT_EQ(log.back().target, "1 found (rg-apim/orders)");

    host().click(button("Starter"));
    EXPECT_TRUE(disabled(one("trigger-pills")->children.front()));
    // A header typed while the key is on its way stays.
    host().click(button("+ Header"));
    host().input(all("api-header-key")[1], "Accept");
    host().input(all("api-header-val")[1], "*/*");
    az.set_state({{"header", "typed"}});  // now the key comes
    host().settle();
    ASSERT_EQ(all("api-header-row").size(), 3u);
    EXPECT_EQ(all("api-header-key")[2]->value, "Ocp-Apim-Subscription-Key");
    EXPECT_EQ(all("api-header-val")[2]->value, kApimKey);
    EXPECT_EQ(text_of("api-preview").find(kApimKey), std::string::npos);
    EXPECT_NE(text_of("api-preview").find("Ocp-Apim-Subscription-Key: ••••••••"),
              std::string::npos);
    EXPECT_EQ(az.argvs(), (std::vector<Argv>{find, list, secrets}));

    az.set_scenario(rules({failure(list, "ERROR: denied\n")}));
    host().click(button("List subscriptions"));
    host().settle();
    EXPECT_EQ(warnings(), std::vector<std::string>{"ERROR: denied\n"});
    ASSERT_NE(button("Starter"), nullptr) << "an earlier listing stays";
    log = records::activity_snapshot();
    EXPECT_EQ(log.back().action, "APIM subscription list failed");
    EXPECT_EQ(log.back().target, "rg-apim/orders");
    records::flush_activity_writes();
    for (const auto& event : records::activity_snapshot())
        EXPECT_EQ((event.target + event.detail).find(kApimKey), std::string::npos);
    EXPECT_EQ(testing::read_file(dir_.path() / "activity.jsonl").find(kApimKey), std::string::npos);
}

TEST_F(ApiTestPanelTest, ApimNamesOutsideTheRulesAreRefusedInThePanel) {
    FakeAz az(rules({}));
    mount();
    host().input(all("api-apim-input")[1], "orders' || true");
    host().click(button("Find RG"));
    host().settle();
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_TRUE(warnings().front().starts_with("Refused: ")) << warnings().front();
    EXPECT_TRUE(az.argvs().empty());
}

}  // namespace
}  // namespace zolm::features
