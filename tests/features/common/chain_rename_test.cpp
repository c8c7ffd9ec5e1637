// The commit of a chain's rename: the draft's trimming, and the names file shared by every window
// of a profile (re-read under its lock, so no window loses another's names).

#include "features/common/chain_rename.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../../support/temp_dir.hpp"
#include "records/chain_names.hpp"

namespace zolm::features {
namespace {

TEST(ChainRename, DraftIsTrimmedAndTheLabelOrNothingRemovesTheName) {
    struct Case {
        const char* draft;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"Orders EU", "Orders EU"},
        {"  Orders  ", "Orders"},
        {"\xE2\x80\x83Orders\t", "Orders"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"orders-wf", std::nullopt},
        {" orders-wf ", std::nullopt},
        {"Orders-wf", "Orders-wf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draft);
        session::ChainNames names{{"orders-wf", "Old"}, {"billing-wf", "Billing"}};
        apply_chain_rename(names, "orders-wf", c.draft);
        EXPECT_EQ(names.at("billing-wf"), "Billing");
        const auto found = names.find("orders-wf");
        EXPECT_EQ(found == names.end() ? std::nullopt : std::optional(found->second), c.name);
    }
}

TEST(ChainRename, CommitKeepsWhatAnotherWindowWroteAndReturnsThisWindowsNames) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    // This window loaded the names before another window renamed billing-wf.
    const session::ChainNames mine{{"orders-wf", "Orders"}};
    testing::write_file(dir.path() / records::kChainNamesFile,
                        "billing-wf = Billing\norders-wf = Orders\n");

    const auto shown = commit_chain_rename(folder, mine, "orders-wf", " Orders EU ");
    EXPECT_EQ(shown, (session::ChainNames{{"orders-wf", "Orders EU"}}));
    EXPECT_EQ(testing::read_file(dir.path() / records::kChainNamesFile),
              "billing-wf = Billing\norders-wf = Orders EU\n");

    const auto removed = commit_chain_rename(folder, shown, "orders-wf", "orders-wf");
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(testing::read_file(dir.path() / records::kChainNamesFile), "billing-wf = Billing\n");

    // A missing folder: the window still shows the name; nothing is written.
    const auto missing = (dir.path() / "gone").string();
    EXPECT_EQ(commit_chain_rename(missing, {}, "orders-wf", "Orders"),
              (session::ChainNames{{"orders-wf", "Orders"}}));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace zolm::features
