// The welcome screen's sign-in state: the probe at creation, the three ways to start a sign-in,
// the wait for it on the virtual clock, and the picker's listings that follow a signed-in probe.

#include <cstdlib>

#include "welcome_fixture.hpp"

namespace zolm::screens::testing {
namespace {

using records::ActivityLevel;

// PATH replaced for the test's lifetime (the tool "missing").
class PathOverride {
  public:
    // The old value is copied into a string before setenv runs, because the pointer getenv returns
    // may no longer be valid once the environment changes.
    explicit PathOverride(const std::filesystem::path& folder) : saved_(std::getenv("PATH")) {
        ::setenv("PATH", folder.c_str(), 1);
    }
    // Puts back the PATH found at construction, so objects that change PATH must be destroyed in
    // the reverse order of their creation.
    ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

class SignIn : public WelcomeTest {};

// Starts the screen once per probe result and compares the status line and the buttons with the
// table. The expired and refused cases both answer the show call and fail the token call; just the
// error text of the second tells them apart.
TEST_F(SignIn, EachProbeResultHasItsStatusLineAndControls) {
    const struct {
        const char* name;
        Json rules;  // null: the tool is missing
        const char* dot;
        const char* text;
        bool connect;
        bool switch_account;
    } cases[] = {
        {"signed in", signed_in_rules(), "dot ok", "Connected: Contoso Integration - Prod", false,
         true},
        {"expired",
         Json::array({{{"argv", kShow}, {"stdout_json", account_show()}},
                      failure(kToken,
                              "ERROR: AADSTS700082: The refresh token has expired due to "
                              "inactivity.\n")}),
         "dot warn", "Session expired", true, false},
        {"token refused for another reason",
         Json::array({{{"argv", kShow}, {"stdout_json", account_show()}},
                      failure(kToken, "ERROR: Subscription not found.\n")}),
         "dot error", "Not logged in", true, false},
        {"not signed in", not_signed_in_rules(), "dot error", "Not logged in", true, false},
        {"cli missing", nullptr, "dot error", "Azure CLI not found", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save_file({profile("Acme", "sub-a", "rg-a", "logic-a")});
        // Declared before no_tool, so PATH is restored before the folder it points to is removed:
        // locals are destroyed in reverse order.
        zolm::testing::TempDir empty_bin;
        std::optional<PathOverride> no_tool;
        if (c.rules.is_null()) {
            no_tool.emplace(empty_bin.path());
        } else {
            az.emplace(rules(std::vector<Json>(c.rules.begin(), c.rules.end())));
        }
        start_screen();

        const DomNode* status = dom().by_class("az-status").at(0);
        EXPECT_EQ(status->children[0]->attr("class"), c.dot);
        EXPECT_EQ(status_text(), c.text);
        EXPECT_EQ(button("Connect to Azure") != nullptr, c.connect);
        EXPECT_EQ(button("Switch account") != nullptr, c.switch_account);
        const DomNode* open = button("Open →");
        // switch_account is true only for the signed-in case, so it also decides whether a profile
        // may be opened. connect cannot serve as its opposite: both are false when the tool is
        // missing.
        EXPECT_EQ(open->attr("disabled").has_value(), !c.switch_account);
        EXPECT_EQ(open->attr("title"), c.switch_account ? "Open this profile" : "Log in first");
        // Saved profiles: never the hint for choosing a Logic App.
        EXPECT_EQ(dom().by_text("p", "Select a Logic App below to start monitoring."), nullptr);

        const DomNode* install = dom().find([](const DomNode& n) { return n.tag == "a"; });
        if (c.rules.is_null()) {
            ASSERT_NE(install, nullptr);
            EXPECT_EQ(install->parent->text_content(),
                      "The 'az' command was not found. Install Azure CLI from "
                      "learn.microsoft.com/cli/azure/install-azure-cli then restart the app.");
            EXPECT_EQ(install->attr("href"),
                      "https://learn.microsoft.com/cli/azure/install-azure-cli");
            EXPECT_EQ(install->attr("target"), "_blank");
            EXPECT_NE(dom().by_text("p",
                                    "After installing, start the app from a new terminal (or "
                                    "log out and back in) so that PATH is read again."),
                      nullptr);
        } else {
            EXPECT_EQ(install, nullptr);
            // One probe, no listing: saved profiles keep the form closed.
            EXPECT_EQ(calls_starting({"account", "list"}).size(), 0u);
            EXPECT_NE(button("+ New Profile"), nullptr);
        }
        // The screen goes before the fake tool it calls, and both are gone before the next round
        // creates new ones.
        host.reset();
        az.reset();
    }
}

TEST_F(SignIn, BeforeTheProbeAnswersTheScreenIsCheckingAndNothingOpens) {
    save_file({profile("Acme", "sub-a", "rg-a", "logic-a")});
    auto slow = signed_in_rules();
    slow[0]["wait_for_state"] = {{"checking", "seen"}};  // the probe answers once looked at
    az.emplace(rules(std::vector<Json>(slow.begin(), slow.end())));
    // Built here without a settle, so the checks that follow see the first rendering while the
    // probe's answer is held back by wait_for_state.
    host.emplace([] { return ui::component(Harness, std::monostate{}); });

    EXPECT_EQ(dom().by_class("az-status").at(0)->children[0]->attr("class"), "dot pulse");
    EXPECT_EQ(status_text(), "Checking Azure login...");
    EXPECT_EQ(button("Open →")->attr("title"), "Log in first");
    // The click on the disabled button has to leave opened empty; the attribute alone would not
    // show that the handler is kept from running.
    host->click(button("Open →"));
    EXPECT_TRUE(opened.empty());

    az->set_state({{"checking", "seen"}});
    host->settle();
    EXPECT_EQ(status_text(), "Connected: Contoso Integration - Prod");
    EXPECT_FALSE(button("Open →")->attr("disabled").has_value());
}

TEST_F(SignIn, SignedInWithoutProfilesAndOneSubscriptionPicksItAndListsItsSites) {
    // The site listing is held until the state says the form was seen, which leaves a stretch
    // between the subscription listing and the sites in which the screen can be checked.
    auto slow_sites = Json{{"argv", sites_argv("sub-1")},
                           {"stdout_json", sites({{"logic-a", "rg-a"}, {"logic-b", "rg-b"}})},
                           {"wait_for_state", {{"form", "seen"}}}};
    az.emplace(
        scenario({signed_in_rules(), answer(kList, subscriptions({{"sub-1", "Only One"}}).dump()),
                  slow_sites}));
    host.emplace([] { return ui::component(Harness, std::monostate{}); });

    // While the sites are listed the status is still unknown, so the manual form stands in.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Polls in real time until the call has reached the fake tool; the 60 s deadline keeps a
    // missing call from looping forever. It uses run_ready and not settle, since the site listing
    // cannot finish until the state is set further down.
    while (calls_starting({"resource", "list"}).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        host->run_ready();
        std::this_thread::sleep_for(5ms);
    }
    host->run_ready();
    EXPECT_EQ(status_text(), "Checking Azure login...");
    EXPECT_EQ(form_title(), "New Profile");
    EXPECT_NE(input("Tenant ID (optional — for multi-tenant)"), nullptr);
    EXPECT_NE(button("Save"), nullptr);

    az->set_state({{"form", "seen"}});  // now the sites answer
    host->settle();
    EXPECT_EQ(status_text(), "Connected: Contoso Integration - Prod");
    EXPECT_NE(dom().by_text("p", "Select a Logic App below to start monitoring."), nullptr);
    EXPECT_EQ(form_title(), "Select a Logic App");
    EXPECT_EQ(options("Subscription"), (std::vector<std::string>{"Only One"}));
    EXPECT_EQ(input("Subscription")->value, "sub-1");
    EXPECT_EQ(options("Logic App"), (std::vector<std::string>{"Select Logic App...",
                                                              "logic-a (rg-a)", "logic-b (rg-b)"}));
    EXPECT_EQ(dom().by_class("az-loading").size(), 0u);
    EXPECT_EQ(button("↻ Retry"), nullptr);
    // The whole call history in order: two calls for the probe, then the subscriptions, then the
    // sites of the one found. A repeated listing or probe would show up here.
    EXPECT_EQ(az->argvs(), (std::vector<Argv>{kShow, kToken, kList, sites_argv("sub-1")}));
}

// Without exactly one subscription none is picked: the form keeps the placeholder, shows no Logic
// App field and lists no sites. A failed listing looks the same as an empty one, with no error on
// the screen.
TEST_F(SignIn, SignedInWithoutProfilesAndSeveralOrNoSubscriptionsPicksNone) {
    const struct {
        const char* name;
        Json list_rule;
        std::vector<std::string> options;
    } cases[] = {
        {"three",
         answer(kList, subscriptions({{"s1", "Dev"}, {"s2", "Test"}, {"s3", "Prod"}}).dump()),
         {"Select subscription...", "Dev", "Test", "Prod"}},
        {"listing fails",
         failure(kList, "ERROR: AADSTS50076: MFA required\n"),
         {"Select subscription..."}},
        {"none", answer(kList, "[]"), {"Select subscription..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(scenario({signed_in_rules(), c.list_rule}));
        EXPECT_EQ(form_title(), "Select a Logic App");
        EXPECT_EQ(options("Subscription"), c.options);
        EXPECT_EQ(input("Logic App"), nullptr);
        EXPECT_EQ(dom().by_class("az-error").size(), 0u);
        EXPECT_EQ(dom().by_class("az-loading").size(), 0u);
        EXPECT_EQ(calls_starting({"resource"}).size(), 0u);
        host.reset();
        az.reset();
    }
}

// Follows one sign-in on the virtual clock. The first probe belongs to the screen's creation;
// after the click, attempts fall at 5, 10 and 15 s. The first two find no account, the scenario
// changes at 12 s, and the third succeeds and ends the wait.
TEST_F(SignIn, ConnectStartsTheSignInAndTheWaitProbesEveryFiveSecondsUntilSignedIn) {
    start(scenario({not_signed_in_rules(), login_rule()}));
    EXPECT_EQ(status_text(), "Not logged in");
    EXPECT_EQ(calls_starting({"account"}).size(), 1u);
    EXPECT_EQ(button("+ New Profile")->parent->attr("class"), "az-form");

    // The tenant field of the manual form is the tenant to sign in to, passed as typed.
    click("+ New Profile");
    type("Tenant ID (optional — for multi-tenant)", " contoso.onmicrosoft.com ");
    click("Connect to Azure");
    host->settle();  // the sign-in starts from a blocking job
    EXPECT_EQ(status_text(), "Checking Azure login...");
    // A tenant also brings a --scope argument; the sign-in without a tenant, in the tests below,
    // is the bare "login".
    EXPECT_EQ(
        login_calls(1),
        (std::vector<Argv>{{"login", "--tenant", " contoso.onmicrosoft.com ", "--scope", kScope}}));
    auto started = activity("Opened az login");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].level, ActivityLevel::Info);
    EXPECT_EQ(started[0].target, " contoso.onmicrosoft.com ");

    // 4.9 s and then 0.1 s bracket the first attempt: the one call so far is the probe from
    // creation, and the second comes at 5 s.
    host->advance(4900ms);
    EXPECT_EQ(calls_starting({"account", "show"}).size(), 1u);
    host->advance(100ms);
    EXPECT_EQ(calls_starting({"account", "show"}).size(), 2u);
    EXPECT_EQ(status_text(), "Not logged in");
    host->advance(5s);
    EXPECT_EQ(status_text(), "Not logged in");

    // The browser sign-in completes 12 seconds after the click: the third attempt sees it.
    host->advance(2s);
    az->set_scenario(scenario({signed_in_rules(), login_rule()}));
    host->advance(3s);
    EXPECT_EQ(status_text(), "Connected: Contoso Integration - Prod");
    auto logged_in = activity("Logged in to Azure");
    ASSERT_EQ(logged_in.size(), 1u);
    EXPECT_EQ(logged_in[0].level, ActivityLevel::Ok);
    EXPECT_EQ(logged_in[0].target, kAccountName);

    // The wait is over.
    const auto probes = calls_starting({"account", "show"}).size();
    host->advance(60s);
    EXPECT_EQ(calls_starting({"account", "show"}).size(), probes);
    EXPECT_EQ(activity("Logged in to Azure").size(), 1u);
}

// 24 attempts 5 s apart span 120 s. At 119 s the latest is the 23rd, made at 115 s; one second
// later comes the 24th, and ten more minutes add none. The extra 1 in each count is the probe from
// creation.
TEST_F(SignIn, AnUnfinishedSignInIsProbedTwentyFourTimes) {
    start(scenario({not_signed_in_rules(), login_rule()}));
    click("Connect to Azure");
    host->settle();
    EXPECT_EQ(login_calls(1), (std::vector<Argv>{{"login"}}));
    EXPECT_EQ(activity("Opened az login").at(0).target, "default tenant");

    host->advance(119s);
    EXPECT_EQ(calls_starting({"account", "show"}).size(), 1u + 23u);
    host->advance(1s);
    EXPECT_EQ(calls_starting({"account", "show"}).size(), 1u + 24u);
    host->advance(10min);
    EXPECT_EQ(calls_starting({"account", "show"}).size(), 1u + 24u);
    EXPECT_EQ(status_text(), "Not logged in");
    EXPECT_TRUE(activity("Logged in to Azure").empty());
}

// Covers two tenants refused for their first character and a tool that disappears between the
// probe and the click. The same error text has to appear on the screen and in the activity log,
// with the status at "Not logged in" and no wait running.
TEST_F(SignIn, ASignInThatCannotStartIsShownAndNothingWaits) {
    const std::string refused =
        "Refused to start 'az login': the tenant must not start with \"-\" or \"@\", which az "
        "would read as an option or a file name.";
    const struct {
        const char* name;
        std::string tenant;
        bool tool_gone;
        std::string error;
    } cases[] = {
        {"option-like tenant", "--use-device-code", false, refused},
        {"file-like tenant", "@tenant.txt", false, refused},
        {"tool gone since the probe", "", true,
         "Azure CLI not found. Install it from "
         "https://learn.microsoft.com/cli/azure/install-azure-cli then restart the app."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The activity log outlives the screen, so entries of the previous round would spoil the
        // count of one failure below.
        records::clear_activity();
        start(scenario({not_signed_in_rules(), login_rule()}));
        click("+ New Profile");
        type("Tenant ID (optional — for multi-tenant)", c.tenant);
        zolm::testing::TempDir empty_bin;
        std::optional<PathOverride> no_tool;
        // PATH is emptied only after start(), so the probe still finds the tool and the Connect
        // button is offered; the sign-in alone meets the missing tool.
        if (c.tool_gone) no_tool.emplace(empty_bin.path());
        click("Connect to Azure");
        host->settle();

        EXPECT_EQ(status_text(), "Not logged in");
        EXPECT_NE(dom().by_text("p", c.error), nullptr);
        EXPECT_NE(dom().by_text("p",
                                "If the browser didn't open, run az login from a terminal, "
                                "then click here again."),
                  nullptr);
        auto failed = activity("az login spawn failed");
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].level, ActivityLevel::Error);
        EXPECT_EQ(failed[0].detail, c.error);
        EXPECT_TRUE(activity("Opened az login").empty());

        // With PATH restored, a wait begun by mistake would reach the fake tool and be counted,
        // six times in 30 s. Left empty, the absence of calls would prove nothing for the third
        // case.
        no_tool.reset();
        host->advance(30s);
        EXPECT_EQ(calls_starting({"login"}).size(), 0u);
        EXPECT_EQ(calls_starting({"account", "show"}).size(), 1u);
        host.reset();
        az.reset();
    }
}

// Switching starts a bare login and the same 5 s wait, but writes nothing to the activity log,
// neither at the start nor when a probe succeeds. The two show calls are the one from creation and
// the one at 5 s.
TEST_F(SignIn, SwitchAccountWaitsWithoutLoggingAndStopsAtTheFirstSignedInProbe) {
    save_file({profile("Acme", "sub-a", "rg-a", "logic-a")});
    start(scenario({signed_in_rules(), login_rule()}));
    click("Switch account");
    EXPECT_EQ(status_text(), "Checking Azure login...");
    EXPECT_EQ(login_calls(1), (std::vector<Argv>{{"login"}}));

    // The previous account is still signed in at the first attempt: the wait ends there.
    host->advance(5s);
    EXPECT_EQ(status_text(), "Connected: Contoso Integration - Prod");
    host->advance(2min);
    EXPECT_EQ(calls_starting({"account", "show"}).size(), 2u);
    EXPECT_TRUE(activity("Logged in to Azure").empty());
    EXPECT_TRUE(activity("Opened az login").empty());
}

// The text of the failed listing picks the message: a lost session offers a new login, while the
// missing role gives the hint about PIM and Refresh. The Retry button is there in both.
TEST_F(SignIn, ASiteListingFailureOffersLogInAgainOnlyForALostSession) {
    const struct {
        const char* name;
        std::string error;
        bool session;
    } cases[] = {
        {"refresh token", "ERROR: AADSTS70043: The refresh token has expired or is invalid.\n",
         true},
        {"please run", "ERROR: Please run 'az login' to setup account.\n", true},
        {"missing role",
         "ERROR: (AuthorizationFailed) The client 'ops@contoso.com' does not have authorization "
         "to perform action 'Microsoft.Resources/subscriptions/resources/read'.\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rules share the site arguments. The first applies only while the state has "sites"
        // set to true, so the failure after it answers until the test writes that state.
        start(scenario({signed_in_rules(),
                        login_rule(),
                        answer(kList, subscriptions({{"sub-1", "Only One"}}).dump()),
                        {{"argv", sites_argv("sub-1")},
                         {"stdout_json", sites({{"logic-a", "rg-a"}})},
                         {"when_state", {{"sites", true}}}},
                        failure(sites_argv("sub-1"), c.error)}));
        EXPECT_EQ(status_text(), "Connected: Contoso Integration - Prod");
        const DomNode* error = dom().by_class("az-error").at(0);
        EXPECT_EQ(error->text_content(),
                  c.session ? "Session expired — Log in again"
                            : "No Logic Apps found — activate PIM then click ↻ Refresh");
        // The failure text itself is never shown.
        EXPECT_EQ(dom().root().text_content().find("ERROR:"), std::string::npos);
        ASSERT_NE(button("↻ Retry"), nullptr);

        // Logging in again behaves like switching the account: a bare login, a wait that ends at
        // the first good probe after 5 s, and no entry in the activity log.
        if (c.session) {
            click("Log in again");
            EXPECT_EQ(status_text(), "Checking Azure login...");
            EXPECT_EQ(login_calls(1), (std::vector<Argv>{{"login"}}));
            host->advance(5s);
            EXPECT_EQ(status_text(), "Connected: Contoso Integration - Prod");
            EXPECT_TRUE(activity("Logged in to Azure").empty());
        }
        // A retry lists the shown subscription again; this time the sites come.
        zolm::testing::write_file(az->dir() / "state.json", R"({"sites": true})");
        click("↻ Retry");
        host->settle();
        EXPECT_EQ(dom().by_class("az-error").size(), 0u);
        EXPECT_EQ(options("Logic App"),
                  (std::vector<std::string>{"Select Logic App...", "logic-a (rg-a)"}));
        // One failed listing and one retry. The count is two for the lost session as well, so the
        // renewed sign-in does not list the sites by itself.
        EXPECT_EQ(calls_starting({"resource"}).size(), 2u);
        host.reset();
        az.reset();
    }
}

}  // namespace
}  // namespace zolm::screens::testing
