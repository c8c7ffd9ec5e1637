/*
 * Runs the welcome screen against scripted az answers and gives tests a way to act on it and read
 * it by visible labels. A test first writes its profile file, then calls start(), which sets up
 * the fake az and after it the screen; clicks and typed text go through the test host, and the
 * results are read from the DOM, the profile file, the az call log or the activity log. Opened
 * profiles travel from the screen through Harness and the global g_opened into the running test's
 * own list. The builders at the top produce the az rules and records that the tests combine.
 */
#pragma once
// The welcome screen in a test window, with the fake az first on PATH and the data folders in a
// temporary folder; profiles the screen opens are recorded instead of opening windows.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "../support/azure_shapes.hpp"
#include "../support/fake_az.hpp"
#include "records/activity_log.hpp"
#include "records/az_config.hpp"
#include "screens/profiles_store.hpp"
#include "screens/welcome.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::screens::testing {

using records::AzConfig;
using ui::testing::DomNode;
using ui::testing::TestHost;
using zolm::testing::answer;
using zolm::testing::failure;
using zolm::testing::FakeAz;
using zolm::testing::rules;
using Argv = std::vector<std::string>;
using Json = nlohmann::json;
using namespace std::chrono_literals;

inline const Argv kShow{"account", "show", "--output", "json"};
inline const Argv kToken{"account", "get-access-token", "--output", "none"};
inline const Argv kList{"account", "list", "--output", "json"};
inline constexpr const char* kScope = "https://management.core.windows.net//.default";

// The fake az is matched on this argument list, so it has to equal the screen's call word for
// word. An empty subscription stays in the list as an empty argument.
inline Argv sites_argv(const std::string& subscription) {
    return {"resource",
            "list",
            "--subscription",
            subscription,
            "--resource-type",
            "Microsoft.Web/sites",
            "--query",
            "[?contains(kind || '', 'workflowapp')].{name:name,resource_group:resourceGroup}",
            "--output",
            "json"};
}

// The account the tool currently uses: its subscription is not the one of any saved profile.
inline constexpr const char* kAccountName = "Contoso Integration - Prod";
inline constexpr const char* kAccountSubscription = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";

inline Json account_show() {
    return {{"environmentName", "AzureCloud"},
            {"id", kAccountSubscription},
            {"isDefault", true},
            {"name", kAccountName},
            {"state", "Enabled"},
            {"tenantId", "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b"},
            {"user", {{"name", "ops@contoso.com"}, {"type", "user"}}}};
}

// Being signed in takes two answers: the account itself and a token request that succeeds.
inline Json signed_in_rules() {
    return Json::array(
        {{{"argv", kShow}, {"stdout_json", account_show()}}, {{"argv", kToken}, {"stdout", ""}}});
}

inline Json not_signed_in_rules() {
    return Json::array({failure(kShow, "ERROR: Please run 'az login' to setup account.\n")});
}

// Rules for `az login` (it starts detached and answers nothing the screen reads).
inline Json login_rule() {
    // Matched by prefix because the arguments after "login" vary, for example with a tenant.
    return {{"prefix", Argv{"login"}}, {"stdout", ""}};
}

// Flattens its arguments by one level, so whole groups and single rules can be mixed:
// signed_in_rules() with two rules and login_rule() with one give three rules.
inline Json scenario(std::initializer_list<Json> groups) {
    Json all = Json::array();
    for (const auto& group : groups) {
        if (group.is_array()) {
            for (const auto& rule : group)
                all.push_back(rule);
        } else {
            all.push_back(group);
        }
    }
    return rules(std::vector<Json>(all.begin(), all.end()));
}

inline Json subscriptions(std::vector<std::pair<std::string, std::string>> list) {
    Json out = Json::array();
    for (const auto& [id, name] : list)
        out.push_back({{"id", id}, {"name", name}, {"state", "Enabled"}});
    return out;
}

// Logic App Standard sites as az lists them (the listing's query keeps the workflow apps).
inline Json sites(std::vector<std::pair<std::string, std::string>> list) {
    Json out = Json::array();
    for (const auto& [name, group] : list) {
        Json site = zolm::testing::function_app_site(name, "Running", std::nullopt, "sub-1", group);
        site["kind"] = "functionapp,workflowapp";
        out.push_back(std::move(site));
    }
    return out;
}

inline AzConfig profile(std::string label, std::string subscription, std::string resource_group,
                        std::string app_name, std::string tenant = "") {
    AzConfig p;
    p.subscription = std::move(subscription);
    p.resource_group = std::move(resource_group);
    p.app_name = std::move(app_name);
    // Reads p.app_name, since the parameter has been moved from by now. "logic-a" gives
    // "sbns-logic-a".
    p.sb_namespace = "sbns-" + p.app_name;
    p.tenant = std::move(tenant);
    p.label = std::move(label);
    return p;
}

// Points to the running test's list. The fixture sets it before a screen exists and clears it
// after the screen is gone; the callback in Harness dereferences it unchecked.
inline std::vector<AzConfig>* g_opened = nullptr;

inline ui::Node Harness(const std::monostate&) {
    auto on_open = ui::use_callback<AzConfig>(std::function<void(AzConfig)>(
        [](AzConfig opened) { g_opened->push_back(std::move(opened)); }));
    return ui::component(Welcome, WelcomeProps{on_open}, "Welcome");
}

// One welcome screen per test, created after the test has laid out its files and scenario.
class WelcomeTest : public ::testing::Test {
  protected:
    WelcomeTest() {
        g_opened = &opened;
        records::clear_activity();
    }
    // The screen is destroyed first, while g_opened is still valid, so a callback during its
    // teardown cannot meet a null pointer.
    ~WelcomeTest() override {
        host.reset();
        g_opened = nullptr;
    }

    // The fake az has to be in place before the screen, which calls az as soon as it starts.
    void start(const Json& scenario_rules) {
        az.emplace(scenario_rules);
        start_screen();
    }
    void start_screen() {
        // emplace destroys a screen that is still there before it creates the new one.
        host.emplace([] { return ui::component(Harness, std::monostate{}); });
        host->settle();
    }

    void save_file(const std::vector<AzConfig>& list) {
        zolm::testing::write_file(profiles_path(),
                                  records::write_json(list, records::JsonStyle::Pretty));
    }
    // value() throws if the file does not read as a profile list, which fails the test.
    std::vector<AzConfig> file_profiles() {
        return records::deserialize_profile_list(zolm::testing::read_file(profiles_path())).value();
    }

    ui::testing::TestDom& dom() { return host->dom(); }
    DomNode* button(std::string_view label) { return dom().by_text("button", label); }
    void click(std::string_view label) {
        DomNode* node = button(label);
        ASSERT_NE(node, nullptr) << "no button " << label;
        host->click(node);
    }
    // The text input of the form field with this label.
    DomNode* input(std::string_view label) {
        // A field is recognised by its leading label, whose text must match in full. The result is
        // the first input or select below it, or nullptr if the field is not shown, which tests
        // use to check for hidden fields.
        DomNode* field = dom().find([&](const DomNode& n) {
            return n.has_class("az-field") && !n.children.empty() &&
                   labelled(*n.children.front(), label);
        });
        if (!field) return nullptr;
        return find_below(*field,
                          [](const DomNode& n) { return n.tag == "input" || n.tag == "select"; });
    }
    void type(std::string_view label, const std::string& text) {
        DomNode* node = input(label);
        ASSERT_NE(node, nullptr) << "no field " << label;
        host->input(node, text);
    }
    std::string status_text() {
        DomNode* status =
            dom().by_class("az-status").empty() ? nullptr : dom().by_class("az-status")[0];
        return status ? status->children[1]->text_content() : "";
    }
    // An empty string means that no form with a heading is open.
    std::string form_title() {
        DomNode* form = dom().find([](const DomNode& n) {
            return n.has_class("az-form") && !n.children.empty() && n.children[0]->tag == "h3";
        });
        return form ? form->children[0]->text_content() : "";
    }
    // The option texts of the select below the field with this label.
    std::vector<std::string> options(std::string_view label) {
        // A missing field and one that is not a select both give an empty list.
        std::vector<std::string> out;
        DomNode* select = input(label);
        if (!select || select->tag != "select") return out;
        for (DomNode* option : select->children)
            out.push_back(option->text_content());
        return out;
    }
    std::vector<std::string> row_labels() {
        std::vector<std::string> out;
        for (DomNode* label : dom().by_class("profile-label"))
            out.push_back(label->text_content());
        return out;
    }
    std::vector<Argv> calls_starting(const Argv& prefix) { return az->argvs_starting(prefix); }
    // `az login` is started, not waited for: its call reaches the log a moment later.
    std::vector<Argv> login_calls(std::size_t expected) {
        return az->wait_for_argvs_starting({"login"}, expected);
    }
    std::vector<records::ActivityEvent> activity(std::string_view action) {
        std::vector<records::ActivityEvent> out;
        for (auto& event : records::activity_snapshot()) {
            if (event.action == action) out.push_back(event);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the temporary folders outlast the fake az and the
    // screen that use them.
    zolm::testing::TempDataRoots roots;
    std::optional<FakeAz> az;
    std::vector<AzConfig> opened;
    std::optional<TestHost> host;

  private:
    static bool labelled(const DomNode& first, std::string_view label) {
        if (first.tag == "label") return first.text_content() == label;
        // A label sharing its row with a header button.
        return !first.children.empty() && first.children[0]->tag == "label" &&
               first.children[0]->text_content() == label;
    }
    // Searches depth first in document order and leaves out the starting node itself.
    static DomNode* find_below(DomNode& node, const std::function<bool(const DomNode&)>& match) {
        for (DomNode* child : node.children) {
            if (match(*child)) return child;
            if (DomNode* found = find_below(*child, match)) return found;
        }
        return nullptr;
    }
};

}  // namespace zolm::screens::testing
