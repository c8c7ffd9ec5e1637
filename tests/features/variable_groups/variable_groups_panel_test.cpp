// The variable-group cleanup against the fake az and a real workspace folder: what may be ticked,
// the dialog's list, and deletion runs that check again, stop at a failure and keep the selection
// true to what is left.

#include "features/variable_groups/variable_groups_panel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/app_config_reads.hpp"
#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/temp_dir.hpp"
#include "records/activity_log.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using testing::FakeAz;
using testing::rules;
using testing::TempDir;
using testing::write_file;
using ui::testing::DomNode;
using ui::testing::TestHost;
using Argv = std::vector<std::string>;

// The argv rules and the expected dialog text both carry this URL, so a change here must be
// matched in the literal of the modal body.
constexpr const char* kOrg = "https://dev.azure.com/contoso";

// Serves twice: as the key of the rule that answers the group list, and as the prefix by which the
// first test counts how often the list was read.
const Argv kGroups{"pipelines", "variable-group", "list", "--organization",
                   kOrg,        "--project",      "Ops",  "-o",
                   "json"};
const Argv kStore = testing::app_config_list_argv("sub-1", "appcs-int");

// Argument order is part of the expectation, because the recorded command lines are compared as
// whole vectors.
Argv delete_of(const std::string& group_id, const std::string& name) {
    return {
        "pipelines", "variable-group", "variable", "delete",    "--group-id", group_id, "--name",
        name,        "--organization", kOrg,       "--project", "Ops",        "--yes"};
}

// A, B and C hold the same value in the group and in the store, while D differs ("x" against "y")
// and Key is a secret. Deleting B exits with 1, yet C has a succeeding rule, so a missing call for
// C shows that the run stopped and not that the fake had no answer. The answers are fixed: a
// deleted variable is still listed on the next load.
json scenario() {
    return rules({
        {{"argv", kGroups},
         {"stdout_json",
          json::array(
              {{{"id", 7},
                {"name", "shared"},
                {"variables",
                 {{"A", {{"value", "1"}}}, {"B", {{"value", "2"}}}, {"C", {{"value", "3"}}}}}},
               {{"id", 9},
                {"name", "other"},
                {"variables",
                 {{"Key", {{"value", nullptr}, {"isSecret", true}}}, {"D", {{"value", "x"}}}}}}})}},
        {{"argv", kStore},
         {"stdout_json",
          json::array(
              {testing::app_config_key_value("A", "1"), testing::app_config_key_value("B", "2"),
               testing::app_config_key_value("C", "3"), testing::app_config_key_value("Key", "s"),
               testing::app_config_key_value("D", "y")})}},
        {{"argv", delete_of("7", "A")}, {"stdout", ""}},
        {{"argv", delete_of("7", "B")},
         {"stderr", "ERROR: VS800075: The project does not exist or you lack permission.\n"},
         {"exit", 1}},
        {{"argv", delete_of("7", "C")}, {"stdout", ""}},
    });
}

class VariableGroupsPanelTest : public ::testing::Test {
  protected:
    // The activity log is reached through free functions and outlives a fixture, so it is emptied
    // on both sides of a test. The pipeline file references D, which gives D a second reason not
    // to be offered.
    void SetUp() override {
        records::clear_activity();
        write_file(workspace_.path() / "ci" / "azure-pipelines.yml", "- script: echo $(D)\n");
    }
    // The panel is destroyed before the log is cleared, so that nothing it records while closing
    // is left for the next test.
    void TearDown() override {
        host_.reset();
        records::clear_activity();
    }

    // Builds a full profile in which only the workspace folder varies, then settles so that the
    // first load is done when it returns. The fake az must already exist, since that load runs
    // commands. A second call in one test replaces the earlier host.
    TestHost& mount(std::string local_dir) {
        records::AzConfig config;
        config.subscription = "sub-1";
        config.app_config_store = "appcs-int";
        config.devops_org = kOrg;
        config.devops_project = "Ops";
        config.local_dir = std::move(local_dir);
        host_ = std::make_unique<TestHost>([config] {
            return ui::component(VariableGroupsPanel, VariableGroupsPanelProps{config},
                                 "VariableGroupsPanel");
        });
        host_->settle();
        return *host_;
    }
    TestHost& host() { return *host_; }
    const TempDir& workspace() const { return workspace_; }

    // Finds a row by exact group and name, read from its second and third element cells; text
    // nodes between cells are not counted. A data row with fewer than three cells throws from
    // at(), and no match gives null.
    DomNode* row(const std::string& group, const std::string& name) {
        for (DomNode* r : host().dom().by_class("data-row")) {
            std::vector<DomNode*> cells;
            for (DomNode* c : r->children)
                if (c->kind == DomNode::Kind::Element) cells.push_back(c);
            if (cells.at(1)->text_content() == group && cells.at(2)->text_content() == name)
                return r;
        }
        return nullptr;
    }
    // Looks for an input whose grandparent is the row, that is, one directly inside a cell. Null
    // means either that the row has no tick box or that there is no such row, so a test that must
    // tell them apart also looks at the row.
    DomNode* checkbox(const std::string& group, const std::string& name) {
        DomNode* r = row(group, name);
        if (!r) return nullptr;
        return host().dom().find([r](const DomNode& n) {
            return n.tag == "input" && n.parent && n.parent->parent == r;
        });
    }
    // The assertion leaves only this helper when the box is missing; the calling test carries on
    // with its next statement.
    void tick(const std::string& group, const std::string& name) {
        DomNode* box = checkbox(group, name);
        ASSERT_NE(box, nullptr) << group << "/" << name;
        host().change(box, "on", true);
    }
    // The text of the bar's elements is joined without separators, which is why expectations read
    // like "groups3 safe to delete3 selected".
    std::string summary() {
        auto found = host().dom().by_class("summary-bar");
        return found.empty() ? "<none>" : found[0]->text_content();
    }
    // Only items directly under the modal's list count, so other lists on the page cannot slip
    // into the comparison.
    std::vector<std::string> dialog_items() {
        std::vector<std::string> out;
        for (DomNode* li : host().dom().find_all([](const DomNode& n) { return n.tag == "li"; }))
            if (li->parent->has_class("modal-list")) out.push_back(li->text_content());
        return out;
    }
    // Flattens each entry to one string for comparison. An empty detail leaves a trailing " | ",
    // as the expected lines for successful deletions show.
    std::vector<std::string> logged() {
        std::vector<std::string> out;
        for (const auto& e : records::activity_snapshot())
            out.push_back(e.action + " | " + e.target + " | " + e.detail);
        return out;
    }

  private:
    TempDir workspace_;
    std::unique_ptr<TestHost> host_;
};

// Follows one run from ticking to the reopened dialog: A is deleted, B fails, C is never tried,
// and the failure is shown again beside what remains selected.
TEST_F(VariableGroupsPanelTest, ThreeDeletionsWhereTheSecondFails) {
    // The first deletion answers once the dialog was seen deleting.
    auto held = scenario();
    for (auto& rule : held["rules"]) {
        // Only the rule for A is held back. Without the hold, the deletion could finish before the
        // "Deleting…" button is looked for.
        if (rule.value("argv", json::array()) == json(delete_of("7", "A")))
            rule["wait_for_state"] = {{"deleting", "seen"}};
    }
    FakeAz az(held);
    mount(workspace().path().string());
    // Safe: A, B, C. Not: D (value differs, and referenced), the secret.
    EXPECT_EQ(summary(), "5 variables across groups3 safe to delete");
    EXPECT_EQ(checkbox("other", "D"), nullptr);
    EXPECT_EQ(checkbox("other", "Key"), nullptr);
    EXPECT_EQ(row("other", "Key")->text_content(), "otherKeysecret—no");

    tick("shared", "A");
    tick("shared", "B");
    tick("shared", "C");
    EXPECT_EQ(summary(), "5 variables across groups3 safe to delete3 selectedDelete selected…");
    host().click(host().dom().by_text("button", "Delete selected…"));
    EXPECT_EQ(host().dom().by_class("modal-title").at(0)->text_content(), "Delete 3 variable(s)?");
    EXPECT_EQ(dialog_items(), (std::vector<std::string>{"shared / A", "shared / B", "shared / C"}));
    EXPECT_EQ(host().dom().by_class("modal-body").at(0)->text_content(),
              "This runs, once per variable:az pipelines variable-group variable delete "
              "--group-id <id> --name <name> --organization https://dev.azure.com/contoso "
              "--project Ops --yes");

    host().click(host().dom().by_text("button", "Delete"));
    EXPECT_NE(host().dom().by_text("button", "Deleting…"), nullptr);
    // This releases the held deletion, so it has to come after the check of the button and before
    // settling, which needs the run to be able to end.
    az.set_state({{"deleting", "seen"}});
    host().settle();

    EXPECT_EQ(az.argvs_starting({"pipelines", "variable-group", "variable"}),
              (std::vector<Argv>{delete_of("7", "A"), delete_of("7", "B")}));
    // The failure's detail is the text from stderr without its final newline.
    EXPECT_EQ(logged(),
              (std::vector<std::string>{
                  "Deleted variable-group variable | shared / A | ",
                  "Delete variable failed | shared / B | ERROR: VS800075: The project does not "
                  "exist or you lack permission."}));
    EXPECT_TRUE(host().dom().by_class("modal-backdrop").empty());
    // What is left: the failed one and the one not tried.
    EXPECT_EQ(summary(), "5 variables across groups3 safe to delete2 selectedDelete selected…");
    // The fake still lists A as safe after the reload, so A's absence here comes from the run
    // dropping what it deleted, not from the reload pruning it.
    host().click(host().dom().by_text("button", "Delete selected…"));
    EXPECT_EQ(dialog_items(), (std::vector<std::string>{"shared / B", "shared / C"}));
    EXPECT_EQ(host().dom().by_class("az-error").at(0)->text_content(),
              "shared / B: ERROR: VS800075: The project does not exist or you lack permission.");
    // The group list ran at mount, before the run, and after it.
    EXPECT_EQ(az.argvs_starting(kGroups).size(), 3u);
}

// The workspace changes between load and deletion, and the run must notice it by scanning again
// before it deletes.
TEST_F(VariableGroupsPanelTest, AVariableReferencedSinceTheLoadIsNotDeleted) {
    FakeAz az(scenario());
    mount(workspace().path().string());
    tick("shared", "A");
    tick("shared", "C");
    // Written only after C was ticked, as C would otherwise have no box to tick. The upper-case
    // extension and the index form of the reference must both be recognised by the scan.
    write_file(workspace().path() / "deploy.YAML", "value: ${{ variables['C'] }}\n");

    host().click(host().dom().by_text("button", "Delete selected…"));
    host().click(host().dom().by_text("button", "Delete"));
    host().settle();
    EXPECT_EQ(az.argvs_starting({"pipelines", "variable-group", "variable"}),
              std::vector<Argv>{delete_of("7", "A")});
    // The skip is logged ahead of the deletion although A was ticked first, so the new check
    // covers the whole selection before the first command. A skipped variable does not stop the
    // run.
    EXPECT_EQ(logged(),
              (std::vector<std::string>{
                  "Skipped variable-group variable | shared / C | no longer safe to delete",
                  "Deleted variable-group variable | shared / A | "}));
    EXPECT_EQ(checkbox("shared", "C"), nullptr);
    // Three safe less C gives two, since the fake goes on listing A. The bar has no "selected"
    // part, so the selection is empty.
    EXPECT_EQ(summary(), "5 variables across groups2 safe to delete");
}

// Without a finished scan a reference could be missed, so the rows are still listed but none can
// be ticked, and the panel gives the reason.
TEST_F(VariableGroupsPanelTest, NothingIsOfferedWhileTheScanIsIncomplete) {
    FakeAz az(scenario());
    const struct {
        std::string local_dir;
        std::string reason;
    } cases[] = {
        {"", "No local workspace folder is set on this profile."},
        {(workspace().path() / "absent").string(), "The workspace folder " +
                                                       (workspace().path() / "absent").string() +
                                                       " does not exist or is not a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local_dir);
        mount(c.local_dir);
        EXPECT_EQ(summary(), "5 variables across groups0 safe to delete");
        EXPECT_EQ(checkbox("shared", "A"), nullptr);
        EXPECT_EQ(host().dom().by_class("vg-blocked").at(0)->text_content(),
                  "No variable is marked safe to delete:" + c.reason);
    }
}

// An organisation of two blanks counts as not set. The test builds its own host because mount()
// fills in a complete profile. The panel then shows a note, has no refresh button and starts no az
// command at all.
TEST_F(VariableGroupsPanelTest, WithoutOrganisationNothingRuns) {
    FakeAz az(scenario());
    records::AzConfig config;
    config.devops_org = "  ";
    config.devops_project = "Ops";
    TestHost host([config] {
        return ui::component(VariableGroupsPanel, VariableGroupsPanelProps{config},
                             "VariableGroupsPanel");
    });
    host.settle();
    EXPECT_TRUE(host.dom().by_class("icon-refresh-btn").empty());
    EXPECT_TRUE(host.dom()
                    .by_class("panel-note")
                    .at(0)
                    ->text_content()
                    .starts_with("No Azure DevOps org/project set on this profile"));
    EXPECT_TRUE(az.argvs().empty());
}

}  // namespace
}  // namespace zolm::features
