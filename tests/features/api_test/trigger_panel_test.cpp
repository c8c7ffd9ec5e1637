// The trigger panel on the test host with the fake az and a loopback endpoint: the callback
// look-up, a 2xx answer and the chain check 3 s later on the virtual clock, a 500 without one, a
// new workflow that starts afresh and ignores the old look-up's late answer, saved payloads, and
// no signature anywhere in the activity log or in the files the panel wrote.

#include "features/api_test/trigger_panel.hpp"
#include "features/api_test/api_test_state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../../support/dom_queries.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/loopback_server.hpp"
#include "../../support/temp_dir.hpp"
#include "../../support/trigger_callback_rules.hpp"
#include "features/api_test/request_store.hpp"
#include "records/activity_log.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using testing::FakeAz;
using testing::LoopbackServer;
using testing::rules;
using testing::trigger_callback_rules;
using ui::testing::DomNode;
using ui::testing::TestHost;

constexpr const char* kSignature = "SIG-trigger-7f3a9c";

struct Shared {
    ui::Signal<std::string> workflow;
    int triggered = 0;
};

struct HarnessProps {
    std::string profile_dir;
    std::string local_dir;
    Shared* shared = nullptr;

    bool operator==(const HarnessProps&) const = default;
};

// The panel as the chain detail view embeds it.
ui::Node Harness(const HarnessProps& props) {
    auto workflow = ui::use_signal(std::string("order-intake"));
    if (ui::detail::first_render()) props.shared->workflow = workflow;
    auto on_triggered = ui::use_callback<>([shared = props.shared] { ++shared->triggered; });
    return ui::component(TriggerPanel,
                         TriggerPanelProps{workflow.get(), testing::trigger_app_config(),
                                           props.profile_dir, props.local_dir, on_triggered},
                         "TriggerPanel");
}

class TriggerPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        records::clear_activity();
        records::open_activity_log(dir_.path().string());
    }
    void TearDown() override { host_.reset(); }

    void mount(const std::string& local_dir = "") {
        host_ = std::make_unique<TestHost>([this, local_dir] {
            return ui::component(Harness, HarnessProps{profile(), local_dir, &shared_}, "Harness");
        });
    }
    std::string profile() const { return (dir_.path() / "profile").string(); }
    std::string callback(const std::string& path) {
        return server_.url(path) + "?api-version=2016-10-01&sp=%2Ftriggers&sig=" + kSignature;
    }
    TestHost& host() { return *host_; }
    DomNode* one(std::string_view cls) { return testing::first_with_class(host().dom(), cls); }
    std::string text_of(std::string_view cls) {
        return testing::text_with_class(host().dom(), cls);
    }
    DomNode* button(const std::string& label) {
        return testing::button_labelled(host().dom(), label);
    }
    DomNode* status_pill() {
        return host().dom().find(
            [](const DomNode& n) { return n.tag == "span" && n.has_class("trigger-status"); });
    }

    // Nothing the panel wrote, and no activity entry, holds the signature.
    void expect_no_signature_on_disk() {
        records::flush_activity_writes();
        for (const auto& event : records::activity_snapshot()) {
            EXPECT_EQ(event.target.find(kSignature), std::string::npos) << event.target;
            EXPECT_EQ(event.detail.find(kSignature), std::string::npos) << event.detail;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
            if (!entry.is_regular_file()) continue;
            EXPECT_EQ(testing::read_file(entry.path()).find(kSignature), std::string::npos)
                << entry.path();
        }
    }

    testing::TempDir dir_;
    LoopbackServer server_;
    Shared shared_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(TriggerPanelTest, LooksUpTheCallbackSendsAndChecksTheChain3sAfterA2xx) {
    FakeAz az(rules(trigger_callback_rules("order-intake", callback("/held/204"))));
    mount();
    EXPECT_EQ(text_of("trigger-title"), "Trigger: order-intake");
    EXPECT_EQ(one("trigger-url")->attr("class"), "trigger-url fetching");
    EXPECT_EQ(button("Send")->attr("disabled").has_value(), true);
    host().settle();

    DomNode* url = one("trigger-url");
    EXPECT_EQ(url->attr("class"), "trigger-url ok");
    // Shown without its signature, and a long address shortened.
    EXPECT_EQ(url->attr("title"), read_request_address(callback("/held/204")).shown);
    EXPECT_EQ(url->text_content(),
              shorten_callback_url(read_request_address(callback("/held/204")).shown));
    EXPECT_EQ(url->text_content().find("SIG-"), std::string::npos);
    // No workspace: the editor starts from the default event.
    EXPECT_EQ(one("trigger-editor")->value, default_cloud_event());
    EXPECT_EQ(one("trigger-response"), nullptr);

    host().input(one("trigger-editor"), "@/etc/passwd");
    host().click(button("Send"));
    EXPECT_EQ(button("Sending...")->attr("disabled").has_value(), true);
    server_.release();  // the answer waited until the button was seen sending
    host().settle();
    ASSERT_NE(status_pill(), nullptr);
    EXPECT_EQ(status_pill()->attr("class"), "trigger-status ok");
    EXPECT_EQ(status_pill()->text_content(), "204");
    EXPECT_EQ(text_of("trigger-response-body"), "");
    EXPECT_EQ(server_.seen().back().body, "@/etc/passwd") << "sent as typed, never a file";

    const auto log = records::activity_snapshot();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().level, records::ActivityLevel::Ok);
    EXPECT_EQ(log.back().action, "Triggered workflow");
    EXPECT_EQ(log.back().target, "order-intake (204)");
    EXPECT_EQ(log.back().detail, "");

    EXPECT_EQ(shared_.triggered, 0);
    host().advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(shared_.triggered, 0);
    host().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(shared_.triggered, 1);
    host().advance(std::chrono::seconds(10));
    EXPECT_EQ(shared_.triggered, 1) << "once";
    expect_no_signature_on_disk();
}

TEST_F(TriggerPanelTest, A500IsShownAndLoggedWithoutAChainCheck) {
    FakeAz az(rules(trigger_callback_rules("order-intake", callback("/status/500"))));
    mount();
    host().settle();
    host().input(one("trigger-editor"), R"({"z":1,"a":{"k":[]}})");
    host().click(button("Send"));
    host().settle();
    EXPECT_EQ(status_pill()->attr("class"), "trigger-status warn");
    EXPECT_EQ(status_pill()->text_content(), "500");
    // The echoed body, pretty and sorted, is what Copy copies.
    const std::string pretty = "{\n  \"a\": {\n    \"k\": []\n  },\n  \"z\": 1\n}";
    EXPECT_EQ(text_of("trigger-response-body"), pretty);
    host().click(button("⎘ Copy"));
    EXPECT_EQ(host().copied(), std::vector<std::string>{pretty});

    const auto log = records::activity_snapshot();
    EXPECT_EQ(log.back().level, records::ActivityLevel::Warn);
    EXPECT_EQ(log.back().action, "Trigger returned non-2xx");
    EXPECT_EQ(log.back().target, "order-intake (500)");
    EXPECT_EQ(log.back().detail, R"({"z":1,"a":{"k":[]}})");
    host().advance(std::chrono::seconds(10));
    EXPECT_EQ(shared_.triggered, 0);

    // A server that echoes the request's signature: masked in the logged body.
    host().input(one("trigger-editor"), std::string(R"({"sig":")") + kSignature + R"("})");
    host().click(button("Send"));
    host().settle();
    EXPECT_EQ(records::activity_snapshot().back().detail, R"({"sig":"••••••••"})");
    expect_no_signature_on_disk();
}

// A callback address with a user and password, echoed with every character escaped: neither the
// Basic credentials curl made of them nor the signature reach the log.
TEST_F(TriggerPanelTest, EchoedCredentialsAndSignatureAreMasked) {
    const std::string authority = server_.url("").substr(std::string("http://").size());
    const std::string query = "api-version=2016-10-01&sp=%2Ftriggers&sig=";
    FakeAz az(
        rules(trigger_callback_rules("order-intake", "http://bob:pa%24%24%3Fw0rd@" + authority +
                                                         "/echo/500/every?" + query + kSignature)));
    mount();
    host().settle();
    host().click(button("Send"));
    host().settle();
    const auto entry = records::activity_snapshot().back();
    EXPECT_EQ(entry.action, "Trigger returned non-2xx");
    // The callback's own parameters that are public by design stay.
    const auto escaped = [](const char* text) { return testing::json_escaped(text, "every"); };
    EXPECT_EQ(entry.detail, "[\"" + escaped("Basic ") + "••••••••\",\"" +
                                escaped("api-version=2016-10-01&sp=%2Ftriggers&sig=") +
                                "••••••••\"]");
    expect_no_signature_on_disk();
}

// The workflow took the request, but the answer's body broke off: shown and logged as such, and
// the chain is still checked. The log says how many bytes came, never what they said: a 2xx
// answer may carry the server's own secrets.
TEST_F(TriggerPanelTest, AnAnswerThatBreaksOffIsAWarning) {
    FakeAz az(rules(trigger_callback_rules("order-intake", callback("/cut/100000/40001"))));
    mount();
    host().settle();
    // The server sends the payload back over and over, as the answer's body.
    const std::string issued = "token=ISSUED-TOKEN-2b8e;";
    host().input(one("trigger-editor"), issued);
    host().click(button("Send"));
    host().settle();
    EXPECT_EQ(status_pill()->attr("class"), "trigger-status warn");
    EXPECT_EQ(status_pill()->text_content(), "200");
    const std::string broke_off =
        "curl exit code 18: the connection closed before the whole body came";
    EXPECT_EQ(text_of("trigger-response-failure"), broke_off);
    EXPECT_EQ(
        text_of("api-preview-warn"),
        "Partial body: the transfer failed after 40001 bytes; what came is shown as received.");
    EXPECT_TRUE(text_of("trigger-response-body").starts_with(issued + issued));

    const auto entry = records::activity_snapshot().back();
    EXPECT_EQ(entry.level, records::ActivityLevel::Warn);
    EXPECT_EQ(entry.action, "Trigger answer incomplete");
    EXPECT_EQ(entry.target, "order-intake (200)");
    EXPECT_EQ(entry.detail, broke_off + "; 40001 bytes came.");
    records::flush_activity_writes();
    EXPECT_EQ(testing::read_file(dir_.path() / "activity.jsonl").find("ISSUED-TOKEN"),
              std::string::npos)
        << "no part of the body reaches the log";
    host().advance(std::chrono::seconds(3));
    EXPECT_EQ(shared_.triggered, 1);
    expect_no_signature_on_disk();
}

// A non-2xx answer that echoes the payload and breaks off inside the signature: no first
// characters of it reach the log.
TEST_F(TriggerPanelTest, AnEchoBrokenOffInsideTheSignatureLogsNoneOfIt) {
    const std::string payload = std::string(R"({"sig":")") + kSignature + R"("})";
    // The first 14 bytes of the payload: {"sig":"SIG-tr
    FakeAz az(rules(trigger_callback_rules("order-intake", callback("/cut/1000/14/500"))));
    mount();
    host().settle();
    host().input(one("trigger-editor"), payload);
    host().click(button("Send"));
    host().settle();
    const auto entry = records::activity_snapshot().back();
    EXPECT_EQ(entry.action, "Trigger answer incomplete");
    // The secret finder reads the cut answer too: a quote that never closes is the value's own.
    EXPECT_EQ(entry.detail,
              "curl exit code 18: the connection closed before the whole body came; partial "
              "body: {\"sig\":••••••••");
    expect_no_signature_on_disk();
}

// A callback whose signature stands in its path by a slip, or only inside a parameter once
// percent-decoded: the panel never shows it.
TEST_F(TriggerPanelTest, TheSignatureIsHiddenWhereverTheCallbackHoldsIt) {
    for (const std::string& url :
         {server_.url("/workflows/x/invoke&sig=") + kSignature,
          server_.url("/workflows/x/invoke") + "?next=%2Fcb%3Fsig%3D" + kSignature}) {
        SCOPED_TRACE(url);
        FakeAz az(rules(trigger_callback_rules("order-intake", url)));
        mount();
        host().settle();
        const DomNode* shown = one("trigger-url");
        EXPECT_EQ(shown->attr("class"), "trigger-url ok");
        EXPECT_EQ(shown->attr("title").value_or("").find(kSignature), std::string::npos);
        EXPECT_EQ(shown->text_content().find(kSignature), std::string::npos);
        host_.reset();
    }
    expect_no_signature_on_disk();
}

// A callback address where nothing listens: why no answer came beside status 0, which stays an
// error, the same reason logged, and no chain check.
TEST_F(TriggerPanelTest, NoAnswerSaysWhy) {
    const std::string address =
        "http://127.0.0.1:" + std::to_string(testing::free_loopback_port()) + "/workflows/x";
    FakeAz az(rules(trigger_callback_rules(
        "order-intake", address + "?api-version=2016-10-01&sp=%2Ftriggers&sig=" + kSignature)));
    mount();
    host().settle();
    host().click(button("Send"));
    host().settle();
    const std::string reason = "curl exit code 7: could not connect to the server";
    ASSERT_NE(status_pill(), nullptr);
    EXPECT_EQ(status_pill()->attr("class"), "trigger-status error");
    EXPECT_EQ(status_pill()->text_content(), "0");
    EXPECT_EQ(text_of("trigger-response-failure"), reason);
    EXPECT_EQ(text_of("trigger-response-body"), "");

    const auto entry = records::activity_snapshot().back();
    EXPECT_EQ(entry.level, records::ActivityLevel::Error);
    EXPECT_EQ(entry.action, "Trigger failed");
    EXPECT_EQ(entry.target, "order-intake");
    EXPECT_EQ(entry.detail, reason);
    host().advance(std::chrono::seconds(10));
    EXPECT_EQ(shared_.triggered, 0);
    expect_no_signature_on_disk();
}

TEST_F(TriggerPanelTest, FailedLookupKeepsSendDisabled) {
    FakeAz az(rules({}));
    mount();
    host().settle();
    DomNode* url = one("trigger-url");
    EXPECT_EQ(url->attr("class"), "trigger-url error");
    EXPECT_TRUE(url->text_content().starts_with("ERROR: ")) << url->text_content();
    EXPECT_TRUE(button("Send")->attr("disabled").has_value());
}

TEST_F(TriggerPanelTest, ANewWorkflowStartsAfreshAndIgnoresTheOldLookup) {
    auto scenario = trigger_callback_rules("order-intake", callback("/status/200"), 1500);
    for (auto& rule : trigger_callback_rules("bill-order", server_.url("/status/202?sig=other")))
        scenario.push_back(rule);
    FakeAz az(json{{"rules", scenario}});
    save_payload(profile(), "bill-order", "second", "{\"b\":2}");
    mount();
    host().input(one("trigger-editor"), "edited for the first workflow");
    host().input(one("trigger-save-input"), "half typed");

    shared_.workflow.set("bill-order");
    host().run_ready();
    EXPECT_EQ(text_of("trigger-title"), "Trigger: bill-order");
    EXPECT_EQ(one("trigger-url")->attr("class"), "trigger-url fetching");
    EXPECT_EQ(one("trigger-editor")->value, default_cloud_event());
    EXPECT_EQ(one("trigger-save-input")->value, "");
    EXPECT_EQ(text_of("trigger-pills"), "second");
    host().settle();
    EXPECT_EQ(one("trigger-url")->attr("title"),
              read_request_address(server_.url("/status/202?sig=other")).shown);

    // The first workflow's answer arrives late and changes nothing.
    ASSERT_TRUE(az.wait_for_answers(
        {"rest", "--method", "GET", "--url",
         testing::kTriggerWorkflows + "order-intake/triggers?api-version=2024-04-01"},
        1));
    host().settle();
    EXPECT_EQ(one("trigger-url")->attr("title"),
              read_request_address(server_.url("/status/202?sig=other")).shown);
    EXPECT_EQ(text_of("trigger-title"), "Trigger: bill-order");
}

TEST_F(TriggerPanelTest, SavedPayloadsAndTheWorkspaceSample) {
    FakeAz az(rules(trigger_callback_rules("order-intake", callback("/status/200"))));
    testing::TempDir workspace;
    testing::write_file(workspace.path() / "logic_apps" / "order-intake" / "workflow.json",
                        R"({"definition":{"triggers":{"manual":{"inputs":{"schema":
                            {"type":"object","properties":{"orderId":{"type":"string"}}}}}}}})");
    mount(workspace.path().string());
    host().settle();
    const std::string sample = "{\n  \"orderId\": \"TEST-001\"\n}";
    EXPECT_EQ(one("trigger-editor")->value, sample);
    EXPECT_EQ(one("trigger-saved"), nullptr);

    EXPECT_TRUE(button("Save")->attr("disabled").has_value());
    host().input(one("trigger-editor"), "{\"kept\": true}");
    host().input(one("trigger-save-input"), "../../profiles");
    host().click(button("Save"));
    EXPECT_NE(text_of("api-preview-warn").find("cannot be a name"), std::string::npos);
    EXPECT_EQ(one("trigger-saved"), nullptr);

    host().input(one("trigger-save-input"), "  ");
    EXPECT_FALSE(button("Save")->attr("disabled").has_value()) << "blanks are a name";
    host().input(one("trigger-save-input"), "retry");
    host().click(button("Save"));
    EXPECT_EQ(one("trigger-save-input")->value, "");
    EXPECT_EQ(one("api-preview-warn"), nullptr);
    EXPECT_EQ(text_of("trigger-pills"), "retry");

    host().click(button("Reset"));
    EXPECT_EQ(one("trigger-editor")->value, sample);
    host().click(button("retry"));
    EXPECT_EQ(one("trigger-editor")->value, "{\"kept\": true}");
    host().click(button("Format"));
    EXPECT_EQ(one("trigger-editor")->value, "{\n  \"kept\": true\n}");
    host().input(one("trigger-editor"), "not json");
    host().click(button("Format"));
    EXPECT_EQ(one("trigger-editor")->value, "not json");
}

}  // namespace
}  // namespace zolm::features
