// The probes view with the fake az: the Key Vault probe's outcomes (its secret shown nowhere) and
// the Service Bus probe's checks before any message is sent, on the namespace the window knows.

#include "features/diagnostics/diagnostics_panel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../support/fake_az.hpp"
#include "../../support/panel_host.hpp"
#include "../../support/test_session.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using testing::FakeAz;
using testing::rules;
using ui::testing::DomNode;
using ui::testing::TestHost;

struct HarnessProps {
    records::AzConfig config;
    session::ProfileSession* out = nullptr;

    bool operator==(const HarnessProps&) const = default;
};

// The panel on a window's session, which the test keeps to answer the namespace look-up.
ui::Node Harness(const HarnessProps& props) {
    auto s = zolm::testing::use_test_session(props.config, "");
    if (ui::detail::first_render()) *props.out = s;
    return ui::component(DiagnosticsPanel, DiagnosticsPanelProps{s}, "DiagnosticsPanel");
}

class DiagnosticsPanelTest : public ::testing::Test {
  protected:
    // `found`: what the window's namespace look-up answers once the panel is open.
    TestHost& mount(std::string sb_namespace, std::optional<std::string> found = std::nullopt) {
        auto config = testing::test_profile();
        config.sb_namespace = std::move(sb_namespace);
        host_ = testing::mount_panel(Harness, HarnessProps{config, &session_});
        if (found) {
            session_.found_namespace.set(found);
            host_->settle();
        }
        return *host_;
    }
    std::vector<DomNode*> inputs() {
        return host_->dom().find_all([](const DomNode& n) { return n.tag == "input"; });
    }
    DomNode* run_button(std::size_t i) {
        return host_->dom().find_all([](const DomNode& n) { return n.tag == "button"; }).at(i);
    }
    std::string outcome() {
        for (const char* cls : {"count-ok", "az-error"}) {
            auto found = host_->dom().by_class(cls);
            if (!found.empty()) return found.front()->text_content();
        }
        return "";
    }

    session::ProfileSession session_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(DiagnosticsPanelTest, KeyVaultProbeOutcomes) {
    struct Case {
        const char* name;
        json rule;
        const char* starts_with;
    };
    const std::vector<Case> cases = {
        {"resolved",
         {{"prefix", {"keyvault", "secret", "show"}}, {"stdout", "s3cr3t-value\n"}},
         "✅ Resolved in "},
        {"empty",
         {{"prefix", {"keyvault", "secret", "show"}}, {"stdout", "  \n"}},
         "❌ Secret resolved to an empty value"},
        {"refused",
         {{"prefix", {"keyvault", "secret", "show"}},
          {"stderr", "ERROR: (Forbidden) The user does not have secrets get permission\n"},
          {"exit", 1}},
         "❌ ERROR: (Forbidden) The user does not have secrets get permission"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer waits until the button was seen probing.
        auto rule = c.rule;
        rule["wait_for_state"] = {{"probing", "seen"}};
        FakeAz az(rules({rule}));
        mount("sb-int");
        host_->input(inputs()[0], " kv-int ");
        host_->input(inputs()[1], "db-password");
        host_->click(run_button(0));
        EXPECT_EQ(run_button(0)->text_content(), "Probing…");
        az.set_state({{"probing", "seen"}});
        host_->settle();
        EXPECT_TRUE(outcome().starts_with(c.starts_with)) << outcome();
        EXPECT_EQ(host_->dom().root().text_content().find("s3cr3t"), std::string::npos);
        EXPECT_EQ(run_button(0)->text_content(), "Run probe");
        EXPECT_EQ(
            az.argvs_starting({"keyvault"}).front(),
            (std::vector<std::string>{"keyvault", "secret", "show", "--vault-name", "kv-int",
                                      "--name", "db-password", "--query", "value", "-o", "tsv"}));
    }
}

TEST_F(DiagnosticsPanelTest, BlankNamesStartNothing) {
    FakeAz az(rules({}));
    mount("sb-int");
    host_->input(inputs()[0], "kv-int");
    host_->input(inputs()[1], "   ");
    host_->click(run_button(0));
    host_->input(inputs()[2], " ");
    host_->click(run_button(1));
    host_->settle();
    EXPECT_EQ(outcome(), "");
    EXPECT_TRUE(az.calls().empty());
}

TEST_F(DiagnosticsPanelTest, ServiceBusProbeRefusesBeforeSendingAnything) {
    const json busy_queue =
        rules({{{"prefix", {"servicebus", "queue", "show"}},
                {"stdout_json", {{"countDetails", {{"activeMessageCount", 3}}}}}}});
    const char* refused =
        "❌ Refused: queue 'orders' holds 3 active message(s). The probe runs only on an empty "
        "queue, so it never touches another consumer's message.";
    struct Case {
        const char* name;
        const char* configured;
        std::optional<std::string> found;
        json scenario;
        const char* shown;
        const char* namespace_read;  // the namespace the queue is read from; none: nothing runs
    };
    const std::vector<Case> cases = {
        {"none known", "", std::nullopt, rules({}),
         "❌ No Service Bus namespace configured for this profile", nullptr},
        {"the profile's", "sb-int", "sb-int", busy_queue, refused, "sb-int"},
        {"found by the window", "", "sb-found", busy_queue, refused, "sb-found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAz az(c.scenario);
        mount(c.configured, c.found);
        host_->input(inputs()[2], "orders");
        host_->click(run_button(1));
        host_->settle();
        EXPECT_EQ(outcome(), c.shown);
        const auto reads = az.argvs_starting({"servicebus", "queue", "show"});
        if (c.namespace_read == nullptr) {
            EXPECT_TRUE(reads.empty());
        } else {
            ASSERT_EQ(reads.size(), 1u);
            const auto& argv = reads.front();
            const auto flag = std::find(argv.begin(), argv.end(), "--namespace-name");
            ASSERT_NE(flag, argv.end());
            ASSERT_NE(flag + 1, argv.end());
            EXPECT_EQ(*(flag + 1), c.namespace_read);
        }
        EXPECT_TRUE(az.argvs_starting({"servicebus", "namespace"}).empty());
    }
}

}  // namespace
}  // namespace zolm::features
