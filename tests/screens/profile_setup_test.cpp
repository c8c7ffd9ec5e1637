// The welcome screen's profiles: saving from both forms, editing, deleting and opening saved
// profiles, the picker's choices, the folder picker, and how the forms show their fields.

#include "welcome_fixture.hpp"

namespace zolm::screens::testing {
namespace {

namespace fs = std::filesystem;

// Saved profiles name their own subscriptions, none of them the account's current one.
std::vector<AzConfig> four_profiles() {
    // The tests address these rows by index: 0 and 3 are plain, 1 has no label, and 2 alone has a
    // tenant, a local folder, a configuration store and DevOps fields. Reordering them changes
    // what those tests check.
    auto third = profile("Gamma", "sub-gamma", "rg-g", "logic-g", "gamma.onmicrosoft.com");
    third.local_dir = "/work/gamma";
    third.app_config_store = "appcs-gamma";
    third.devops_org = "https://dev.azure.com/gamma";
    third.devops_project = "Gamma";
    return {profile("Alpha", "sub-alpha", "rg-a", "logic-a"),
            profile("", "sub-beta", "rg-b", "logic-b"), third,
            profile("Delta", "sub-delta", "rg-d", "logic-d")};
}

// Each row holds its texts in child 0 and its buttons in child 1. The label must match the
// button's whole text. A row past the end or an unknown label gives nullptr, so callers that
// dereference the result directly rely on both being there.
DomNode* row_button(ui::testing::TestDom& dom, std::size_t row, std::string_view label) {
    auto rows = dom.by_class("profile-item");
    if (row >= rows.size()) return nullptr;
    DomNode* actions = rows[row]->children.at(1);
    for (DomNode* button : actions->children) {
        if (button->text_content() == label) return button;
    }
    return nullptr;
}

class Profiles : public WelcomeTest {
  protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // lines still run after a missing button.
    void click_row(std::size_t row, std::string_view label) {
        DomNode* node = row_button(dom(), row, label);
        ASSERT_NE(node, nullptr) << "row " << row << " has no " << label;
        host->click(node);
    }
};

// Row 1 covers the profile without a label: its location takes the label's place, so it has no
// second line.
TEST_F(Profiles, RowsShowLabelLocationAndTenant) {
    save_file(four_profiles());
    start(scenario({signed_in_rules()}));
    EXPECT_NE(dom().by_text("h3", "Profiles"), nullptr);
    EXPECT_EQ(row_labels(),
              (std::vector<std::string>{"Alpha", "rg-b / logic-b", "Gamma", "Delta"}));
    auto rows = dom().by_class("profile-item");
    // A label gives the location its own line; without one the location is the main text.
    EXPECT_EQ(rows[0]->children[0]->text_content(),
              "Alpha"
              "rg-a / logic-a");
    EXPECT_EQ(rows[1]->children[0]->text_content(), "rg-b / logic-b");
    // Alpha, Gamma and Delta have the extra location line; the unlabelled row does not, which
    // makes 3 of 4.
    EXPECT_EQ(dom().by_class("profile-sub").size(), 3u);
    ASSERT_EQ(dom().by_class("profile-tenant").size(), 1u);
    EXPECT_EQ(dom().by_class("profile-tenant")[0]->text_content(), "gamma.onmicrosoft.com");
    EXPECT_EQ(row_button(dom(), 2, "Edit")->attr("title"), "Edit");
    EXPECT_EQ(row_button(dom(), 2, "×")->attr("title"), "Delete");
}

TEST_F(Profiles, ManualFormWhileNotSignedInSavesTrimmedWithoutOpening) {
    save_file({profile("Alpha", "sub-alpha", "rg-a", "logic-a")});
    start(scenario({not_signed_in_rules()}));
    click("+ New Profile");
    EXPECT_EQ(form_title(), "New Profile");
    EXPECT_EQ(button("+ New Profile"), nullptr);
    // While signed out the manual form needs no subscription list, so az must not have been asked
    // for one and no loading text may show.
    EXPECT_EQ(calls_starting({"account", "list"}).size(), 0u);
    EXPECT_EQ(dom().by_class("az-loading").size(), 0u);

    // The padding mixes spaces, a tab and a newline. Only the ends are trimmed: the spaces inside
    // "Acme Corp — PRD" must survive.
    type("Profile Name", "  Acme Corp — PRD ");
    type("Resource Group", "\t rg-acme ");
    type("Logic App Name", "  logic-acme\n");
    type("Local Workspace (optional — for chain links & payload suggestions)", " /home/ops/acme ");
    click("Save");

    // profile() derives a Service Bus namespace, here "sbns-logic-acme". The form left that field
    // empty, so the expected record has to clear it again.
    AzConfig expected = profile("Acme Corp — PRD", "", "rg-acme", "logic-acme");
    expected.sb_namespace = "";
    expected.local_dir = "/home/ops/acme";
    // A new profile goes in front of the saved ones, in the file as well as in the rows.
    const std::vector<AzConfig> list{expected, profile("Alpha", "sub-alpha", "rg-a", "logic-a")};
    EXPECT_EQ(file_profiles(), list);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(row_labels(), (std::vector<std::string>{"Acme Corp — PRD", "Alpha"}));
    EXPECT_EQ(form_title(), "");
    EXPECT_NE(button("+ New Profile"), nullptr);
}

TEST_F(Profiles, ASignInDuringAFormSwapsOnlyTheNewProfileFormForThePicker) {
    save_file(four_profiles());
    start(scenario({not_signed_in_rules(), login_rule()}));
    click_row(1, "Edit");
    EXPECT_EQ(form_title(), "Edit Profile");
    ASSERT_NE(button("Save"), nullptr);
    click("Connect to Azure");
    // Swapping the scenario stands for the user finishing the sign-in elsewhere. The screen is not
    // told: it finds out by itself while the test clock advances.
    az->set_scenario(scenario({signed_in_rules(), login_rule(), answer(kList, "[]")}));
    host->advance(5s);
    EXPECT_EQ(status_text(), "Connected: Contoso Integration - Prod");
    // The edit stays; its save now opens the profile too.
    EXPECT_EQ(form_title(), "Edit Profile");
    EXPECT_EQ(button("Save"), nullptr);
    ASSERT_NE(button("Save & Connect"), nullptr);

    az->set_scenario(scenario({not_signed_in_rules(), login_rule()}));
    // The second half needs a fresh screen that begins signed out, so the scenario goes back
    // first. start_screen() then reuses the running fake az and the same profile file, where
    // start() would replace the fake az.
    host.reset();
    start_screen();
    click("+ New Profile");
    type("Logic App Name", "logic-typed");
    click("Connect to Azure");
    az->set_scenario(scenario({signed_in_rules(), login_rule(), answer(kList, "[]")}));
    host->advance(5s);
    // A new profile while signed in is the picker's; the typed name stays in the field behind it.
    EXPECT_EQ(form_title(), "New Profile");
    EXPECT_NE(input("Subscription"), nullptr);
    EXPECT_EQ(input("Logic App Name"), nullptr);
    // Nothing is picked yet, but the name typed before the sign-in still counts, so the button is
    // enabled. A picker opened with no typed name starts with it disabled, as the picker test
    // below checks.
    EXPECT_FALSE(button("Save & Connect")->attr("disabled").has_value());
}

// The signed-in account has a different subscription from Gamma's, so a save that took the
// account's would show up in both the file and the opened profile.
TEST_F(Profiles, EditingKeepsTheProfilesOwnSubscriptionAndReplacesOnlyItsRow) {
    save_file(four_profiles());
    start(scenario({signed_in_rules()}));
    click_row(2, "Edit");
    EXPECT_EQ(form_title(), "Edit Profile");
    EXPECT_EQ(input("Profile Name")->value, "Gamma");
    EXPECT_EQ(input("Tenant ID (optional — for multi-tenant)")->value, "gamma.onmicrosoft.com");
    EXPECT_EQ(input("Local Workspace (optional — for chain links & payload suggestions)")->value,
              "/work/gamma");
    EXPECT_EQ(input("Azure DevOps project")->value, "Gamma");

    type("Profile Name", "Gamma (renamed)");
    click("Save & Connect");

    // Comparing the whole list, with one label changed, also proves that the other three rows and
    // Gamma's remaining fields came through the form unaltered.
    auto expected = four_profiles();
    expected[2].label = "Gamma (renamed)";
    EXPECT_EQ(file_profiles(), expected);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], expected[2]);
    EXPECT_EQ(opened[0].subscription, "sub-gamma");
    EXPECT_EQ(form_title(), "");
}

TEST_F(Profiles, AProfileSavedWithoutASubscriptionTakesTheAccountsOnEditAndOpen) {
    save_file({profile("Typed offline", "", "rg-t", "logic-t")});
    start(scenario({signed_in_rules()}));
    // The profile has an empty subscription, so the account's is filled in on the copy that is
    // opened.
    click_row(0, "Open →");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].subscription, kAccountSubscription);
    // Opening changes nothing saved.
    EXPECT_EQ(file_profiles().at(0).subscription, "");

    // Saving from the edit form is what makes the filled-in subscription permanent. Nothing is
    // typed here, so it is the only field expected to change.
    click_row(0, "Edit");
    click("Save & Connect");
    EXPECT_EQ(file_profiles().at(0).subscription, kAccountSubscription);
}

TEST_F(Profiles, OpenKeepsTheSavedSubscriptionAndSignsInToTheProfilesTenant) {
    save_file(four_profiles());
    start(scenario({signed_in_rules(), login_rule()}));
    click_row(2, "Open →");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], four_profiles()[2]);
    // The login runs detached, so its call may not be logged yet when the click returns;
    // login_calls(1) waits for it before the arguments are compared.
    EXPECT_EQ(
        login_calls(1),
        (std::vector<Argv>{{"login", "--tenant", "gamma.onmicrosoft.com", "--scope", kScope}}));

    // Without a tenant nothing signs in.
    click_row(0, "Open →");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], four_profiles()[0]);
    host->settle();
    // The count covers the whole test: the one call is still Gamma's, and opening Alpha added
    // none.
    EXPECT_EQ(calls_starting({"login"}).size(), 1u);
    EXPECT_EQ(file_profiles(), four_profiles());
    // The status line is not touched: the sign-in goes on in the background.
    EXPECT_EQ(status_text(), "Connected: Contoso Integration - Prod");
}

TEST_F(Profiles, ASignInThatCannotStartIsLoggedAndTheWindowOpensAllTheSame) {
    save_file(four_profiles());
    start(scenario({signed_in_rules(), login_rule()}));
    {
        // az is hidden only inside this block. The screen has already started and signed in with
        // it, so just the login started by the click meets the missing program.
        const zolm::testing::NoAzOnPath no_az;
        click_row(2, "Open →");
        host->settle();
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], four_profiles()[2]);
    // The failed login must not stop the user: the profile is still opened and no error shows on
    // the screen. The activity log is where the failure can be found, with the tenant as its
    // target.
    EXPECT_TRUE(dom().by_class("az-error").empty());
    const auto failures = activity("az login spawn failed");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].target, "gamma.onmicrosoft.com");
    EXPECT_TRUE(failures[0].detail.starts_with("Azure CLI not found.")) << failures[0].detail;
}

// Such a tenant cannot come from a normal choice here, so the test writes it straight into the
// file. The refusal has to come before both effects of opening: no profile is handed over and no
// login runs.
TEST_F(Profiles, ATenantAzWouldReadAsAnOptionOrAFileIsRefusedOnOpen) {
    for (const char* tenant : {"--use-device-code", "@tenant.txt"}) {
        SCOPED_TRACE(tenant);
        save_file({profile("Hand-edited", "sub-h", "rg-h", "logic-h", tenant)});
        start(scenario({signed_in_rules(), login_rule()}));
        click_row(0, "Open →");
        EXPECT_TRUE(opened.empty());
        const auto errors = dom().by_class("az-error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->text_content(),
                  "Refused to start 'az login': the tenant must not start with \"-\" or \"@\", "
                  "which az would read as an option or a file name.");
        host->settle();
        EXPECT_TRUE(calls_starting({"login"}).empty());
        // Editing the profile clears the message.
        click_row(0, "Edit");
        EXPECT_TRUE(dom().by_class("az-error").empty());
        // The next round starts its own screen and fake az. The screen goes first, so it never
        // outlives the az it talks to.
        host.reset();
        az.reset();
    }
}

TEST_F(Profiles, DeleteRemovesTheRowAndWritesTheList) {
    save_file({profile("Only", "sub-o", "rg-o", "logic-o")});
    start(scenario({signed_in_rules()}));
    click_row(0, "×");
    // Deleting the last profile leaves a file with an empty list; the file itself is not removed.
    EXPECT_EQ(zolm::testing::read_file(profiles_path()), "[]");
    EXPECT_EQ(dom().by_text("h3", "Profiles"), nullptr);
    EXPECT_TRUE(row_labels().empty());
    EXPECT_NE(dom().by_text("p", "Select a Logic App below to start monitoring."), nullptr);
}

// The form edits a row by position, and a delete can shift that position. With Gamma open at index
// 2, deleting row 0 moves it to index 1; a save that still went to index 2 would replace Delta and
// leave the old Gamma in place.
TEST_F(Profiles, DeletingWhileEditingNeverSavesOverAnotherProfile) {
    const struct {
        const char* name;
        std::size_t edit;
        std::size_t remove;
        bool form_stays;
        std::vector<std::string> labels_after_save;
    } cases[] = {
        {"earlier row", 2, 0, true, {"rg-b / logic-b", "Gamma*", "Delta"}},
        {"later row", 1, 3, true, {"Alpha", "Beta*", "Gamma"}},
        {"the edited row", 2, 2, false, {"Alpha", "rg-b / logic-b", "Delta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save_file(four_profiles());
        start(scenario({signed_in_rules()}));
        click_row(c.edit, "Edit");
        // Row 1 has no label to extend, so it gets "Beta*"; the others get their own label plus a
        // star, as in "Gamma*". The star shows which row the save reached.
        type("Profile Name",
             four_profiles()[c.edit].label.empty() ? "Beta*" : four_profiles()[c.edit].label + "*");
        click_row(c.remove, "×");
        EXPECT_EQ(form_title(), c.form_stays ? "Edit Profile" : "");
        // When the edited row itself is deleted the form closes, so there is nothing to save and
        // the typed label must not appear anywhere.
        if (c.form_stays) click("Save & Connect");
        EXPECT_EQ(row_labels(), c.labels_after_save);
        // Four profiles less the deleted one: the save has to replace a row, not add one.
        EXPECT_EQ(file_profiles().size(), 3u);
        host.reset();
        az.reset();
        // The recorded profiles belong to the fixture, not to the screen, so they would otherwise
        // carry over into the next case.
        opened.clear();
    }
}

TEST_F(Profiles, PickerSavesThePickedSubscriptionAndSiteAndOpens) {
    save_file({profile("Alpha", "sub-alpha", "rg-a", "logic-a")});
    // The two rules with wait_for_state hold back their answers until the test sets that state,
    // which keeps the loading texts on screen long enough to check. The site "A" in group "B||C"
    // is there to test the splitting of option values.
    start(scenario({signed_in_rules(),
                    {{"argv", kList},
                     {"stdout_json", subscriptions({{"sub-1", "Dev"}, {"sub-2", "Prod"}})},
                     {"wait_for_state", {{"subscriptions loading", "seen"}}}},
                    {{"argv", sites_argv("sub-2")},
                     {"stdout_json", sites({{"A", "B||C"}, {"logic-x", "rg-x"}})},
                     {"wait_for_state", {{"sites loading", "seen"}}}},
                    answer(sites_argv("sub-1"), "[]"),
                    failure(sites_argv(""),
                            "ERROR: argument --subscription: expected one "
                            "argument\n")}));
    click("+ New Profile");
    EXPECT_NE(dom().by_text("div", "Loading subscriptions..."), nullptr);
    EXPECT_TRUE(button("↻ Refresh")->attr("disabled").has_value());
    // This releases the subscription answer; settle() then lets the screen take it in. Settling
    // belongs after the state is set, because the answer waits for it.
    az->set_state({{"subscriptions loading", "seen"}});
    host->settle();
    EXPECT_EQ(form_title(), "New Profile");
    EXPECT_EQ(options("Subscription"),
              (std::vector<std::string>{"Select subscription...", "Dev", "Prod"}));
    EXPECT_EQ(input("Logic App"), nullptr);
    EXPECT_TRUE(button("Save & Connect")->attr("disabled").has_value());

    host->change(input("Subscription"), "sub-2");
    EXPECT_NE(dom().by_text("div", "Loading Logic Apps..."), nullptr);
    az->set_state({{"sites loading", "seen"}});
    host->settle();
    // The prompt entry is offered only while nothing is picked, so the list shrinks from three
    // entries to two.
    EXPECT_EQ(options("Subscription"), (std::vector<std::string>{"Dev", "Prod"}));
    EXPECT_EQ(options("Logic App"),
              (std::vector<std::string>{"Select Logic App...", "A (B||C)", "logic-x (rg-x)"}));

    // The option value splits at the first "||": the rest is the resource group.
    host->change(input("Logic App"), "A||B||C");
    EXPECT_EQ(options("Logic App"), (std::vector<std::string>{"A (B||C)", "logic-x (rg-x)"}));
    type("Profile Name (optional)", " Picked ");
    type("Azure DevOps org URL (optional — for variable group cleanup)",
         "https://dev.azure.com/acme");
    type("Azure DevOps project", " Platform ");
    click("Save & Connect");

    // This record is built field by field because the picker has no Service Bus field, while
    // profile() would fill one in. The label and project are expected without the spaces typed
    // around them.
    AzConfig expected;
    expected.subscription = "sub-2";
    expected.resource_group = "B||C";
    expected.app_name = "A";
    expected.label = "Picked";
    expected.devops_org = "https://dev.azure.com/acme";
    expected.devops_project = "Platform";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], expected);
    EXPECT_EQ(file_profiles(),
              (std::vector<AzConfig>{expected, profile("Alpha", "sub-alpha", "rg-a", "logic-a")}));

    // The picker always adds, also a profile equal to a saved one.
    click("+ New Profile");
    host->settle();
    host->change(input("Subscription"), "sub-2");
    host->settle();
    host->change(input("Logic App"), "A||B||C");
    type("Profile Name (optional)", "Picked");
    type("Azure DevOps org URL (optional — for variable group cleanup)",
         "https://dev.azure.com/acme");
    type("Azure DevOps project", "Platform");
    click("Save & Connect");
    // One saved at the start and two from the picker make 3. The two picked ones are equal and sit
    // at the front.
    EXPECT_EQ(file_profiles().size(), 3u);
    EXPECT_EQ(file_profiles()[0], file_profiles()[1]);

    // "Select subscription..." lists with the empty id; its failure lands in the Logic App field.
    click("+ New Profile");
    host->settle();
    // sub-1 answers with an empty site list, so the step to the empty id that follows starts from
    // a picked subscription without sites.
    host->change(input("Subscription"), "sub-1");
    host->settle();
    host->change(input("Subscription"), "");
    host->settle();
    EXPECT_EQ(calls_starting(sites_argv("")).size(), 1u);
    EXPECT_EQ(input("Logic App"), nullptr);  // nothing picked: no Logic App field
}

TEST_F(Profiles, NewProfileClearsTheProfileFieldsAndKeepsTheSharedSettings) {
    save_file(four_profiles());
    start(scenario({not_signed_in_rules()}));
    // Opening Gamma for editing fills the form's fields, and Cancel closes the form without
    // saving. The new form then shows which of those values are dropped and which carry over.
    click_row(2, "Edit");
    click("Cancel");
    click("+ New Profile");
    EXPECT_EQ(form_title(), "New Profile");
    for (const char* cleared :
         {"Profile Name", "Tenant ID (optional — for multi-tenant)", "Resource Group",
          "Logic App Name", "Service Bus Namespace (optional)",
          "Local Workspace (optional — for chain links & payload suggestions)"}) {
        EXPECT_EQ(input(cleared)->value, "") << cleared;
    }
    EXPECT_EQ(input("App Configuration Store (optional — source of truth for app settings drift "
                    "view)")
                  ->value,
              "appcs-gamma");
    EXPECT_EQ(input("Azure DevOps org URL (optional — for variable group cleanup)")->value,
              "https://dev.azure.com/gamma");
    // This field exists only while the organisation URL is not empty, so finding it also confirms
    // that the URL was kept.
    EXPECT_EQ(input("Azure DevOps project")->value, "Gamma");
}

TEST_F(Profiles, SaveButtonsNeedALogicAppNameAndTheProjectFieldFollowsTheOrg) {
    start(scenario({not_signed_in_rules()}));
    click("+ New Profile");
    EXPECT_TRUE(button("Save")->attr("disabled").has_value());
    // The click goes to the disabled button on purpose. No profile file was laid out in this test,
    // so its absence afterwards proves that nothing was saved.
    host->click(button("Save"));
    EXPECT_FALSE(fs::exists(profiles_path()));

    // The check is made on the text as typed, before trimming, so three spaces are enough to
    // enable the button.
    type("Logic App Name", "   ");
    EXPECT_FALSE(button("Save")->attr("disabled").has_value());

    EXPECT_EQ(input("Azure DevOps project"), nullptr);
    type("Azure DevOps org URL (optional — for variable group cleanup)", "https://dev.azure.com/o");
    type("Azure DevOps project", "Kept");
    // Emptying the URL hides the project field but does not forget its text: a new URL, here just
    // "x", brings "Kept" back.
    type("Azure DevOps org URL (optional — for variable group cleanup)", "");
    EXPECT_EQ(input("Azure DevOps project"), nullptr);
    type("Azure DevOps org URL (optional — for variable group cleanup)", "x");
    EXPECT_EQ(input("Azure DevOps project")->value, "Kept");

    const DomNode* placeholder_org =
        input("Azure DevOps org URL (optional — for variable group cleanup)");
    EXPECT_EQ(placeholder_org->attr("placeholder"), "https://dev.azure.com/myorg");
    EXPECT_EQ(input("Profile Name")->attr("spellcheck"), "false");
    EXPECT_EQ(input("Profile Name")->attr("autocapitalize"), "off");
}

TEST_F(Profiles, BrowsePutsThePickedFolderInTheWorkspaceField) {
    start(scenario({not_signed_in_rules()}));
    click("+ New Profile");
    const char* workspace = "Local Workspace (optional — for chain links & payload suggestions)";
    type(workspace, "/typed/before");
    // std::nullopt stands for a picker closed without a choice, which must leave the typed path
    // alone.
    host->answer_folder_picker(std::nullopt);
    click("Browse…");
    host->settle();
    EXPECT_EQ(input(workspace)->value, "/typed/before");
    host->answer_folder_picker("/home/ops/platform");
    click("Browse…");
    host->settle();
    EXPECT_EQ(input(workspace)->value, "/home/ops/platform");
    // Both clicks opened the picker, including the one that returned no folder.
    EXPECT_EQ(host->folder_picker_titles(),
              (std::vector<std::string>{"Select local workspace folder",
                                        "Select local workspace folder"}));
}

TEST_F(Profiles, AnUnreadableProfileListIsKeptAsideBeforeTheFirstSave) {
    // Each content fails for a different reason: broken syntax, a missing field, leading bytes
    // before an otherwise empty list, and an invalid byte inside a string or array. None may be
    // taken for a readable list, or the next save would overwrite it.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"not JSON", "[{\"subscription\": \"s\", "},
        {"an element without sb_namespace",
         R"([{"subscription": "s", "resource_group": "r", "app_name": "a"}])"},
        {"a byte-order mark", "\xEF\xBB\xBF[]"},
        {"not UTF-8", "[\xff]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets data folders of its own on top of the fixture's, because the file counts
        // below would otherwise include copies kept by earlier cases.
        zolm::testing::TempDataRoots own_roots;
        zolm::testing::write_file(profiles_path(), c.content);
        start(scenario({not_signed_in_rules()}));
        EXPECT_TRUE(row_labels().empty());
        // Reading alone moves nothing.
        EXPECT_EQ(std::distance(fs::directory_iterator(profiles_path().parent_path()), {}), 1);

        click("+ New Profile");
        type("Logic App Name", "logic-new");
        click("Save");
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(profiles_path().parent_path())) {
            if (entry.path().filename().string().starts_with("profiles.json.unreadable-"))
                kept.push_back(entry.path());
        }
        ASSERT_EQ(kept.size(), 1u);
        // The copy has to hold the original bytes exactly, invalid ones included, so that the user
        // can still recover the list by hand.
        EXPECT_EQ(zolm::testing::read_file(kept[0]), c.content);
        ASSERT_EQ(file_profiles().size(), 1u);
        EXPECT_EQ(file_profiles()[0].app_name, "logic-new");

        // Later saves find a readable list and keep nothing more aside.
        click_row(0, "×");
        // The two entries are profiles.json and the single copy from the first save; the delete
        // wrote the list again without adding a third.
        EXPECT_EQ(std::distance(fs::directory_iterator(profiles_path().parent_path()), {}), 2);
        host.reset();
        az.reset();
    }
}

}  // namespace
}  // namespace zolm::screens::testing
