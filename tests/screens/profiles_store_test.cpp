// The saved-profile file: reading never creates anything, and a file that does not read as a
// profile list is kept aside, never overwritten, before a save.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <ctime>
#include <filesystem>
#include <map>

#include "../support/temp_dir.hpp"
#include "records/az_config.hpp"
#include "records/document_file.hpp"
#include "screens/profiles_store.hpp"

namespace zolm::screens {
namespace {

namespace fs = std::filesystem;
using zolm::testing::read_file;
using zolm::testing::TempDataRoots;
using zolm::testing::write_file;

// Maps each file name to its content, so tests can check both what a save left behind and that
// other files are unchanged. The folder must exist, since the iterator throws otherwise.
std::map<std::string, std::string> folder_files(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out[entry.path().filename().string()] = read_file(entry.path());
    return out;
}

// The values are positional: the first three are subscription, resource group and app name, and
// the sixth is the label. A change in the order of AzConfig's fields would silently shift them.
records::AzConfig sample() {
    return {"sub-1", "rg-1", "logic-1", "", "", "Sample", "", "", "", ""};
}

TEST(ProfilesStore, AMissingFileReadsEmptyAndCreatesNothingUntilTheFirstSave) {
    TempDataRoots roots;
    EXPECT_TRUE(load_profiles().empty());
    EXPECT_FALSE(fs::exists(profiles_path().parent_path()));
    save_profiles({sample()});
    // Exactly one file means the save left neither a kept copy nor a temporary file beside the
    // list.
    EXPECT_EQ(folder_files(profiles_path().parent_path()).size(), 1u);
    EXPECT_EQ(load_profiles(), std::vector<records::AzConfig>{sample()});
    save_profiles({});
    EXPECT_EQ(read_file(profiles_path()), "[]");
}

TEST(ProfilesStore, ABlankFileHoldsNothingToKeep) {
    TempDataRoots roots;
    // Whitespace alone counts as an empty list, not as an unreadable one, so the save makes no
    // copy.
    write_file(profiles_path(), " \n\t");
    EXPECT_TRUE(load_profiles().empty());
    save_profiles({sample()});
    EXPECT_EQ(folder_files(profiles_path().parent_path()).size(), 1u);
}

TEST(ProfilesStore, KeptCopiesAreNamedByLocalTimeAndNeverOverwritten) {
    const char* saved_tz = std::getenv("TZ");
    // The value is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = saved_tz ? saved_tz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 1797258153 is 14:22:33 on 14 December 2026 in UTC, which gives the suffix 20261214-142233.
    EXPECT_EQ(zolm::unreadable_copy_path("/data/zolm-monitor/profiles.json", 1'797'258'153),
              fs::path("/data/zolm-monitor/profiles.json.unreadable-20261214-142233"));
    saved_tz ? ::setenv("TZ", saved.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();

    TempDataRoots roots;
    const std::string broken = R"([{"subscription": "s", "app_name": "a"}])";
    write_file(profiles_path(), broken);
    // Earlier copies under the names this save could pick (this second and the next ones).
    std::map<std::string, std::string> earlier;
    const std::time_t now = std::time(nullptr);
    // Three names are taken, for now, now + 1 and now + 2, so the save still meets an existing
    // copy if the clock ticks on meanwhile.
    for (std::time_t t = now; t < now + 3; ++t) {
        const fs::path copy = zolm::unreadable_copy_path(profiles_path(), t);
        write_file(copy, "earlier copy " + std::to_string(t));
        earlier[copy.filename().string()] = read_file(copy);
    }

    save_profiles({sample()});
    auto files = folder_files(profiles_path().parent_path());
    for (const auto& [name, content] : earlier)
        EXPECT_EQ(files[name], content) << name;
    EXPECT_EQ(records::deserialize_profile_list(files["profiles.json"]).value(),
              std::vector<records::AzConfig>{sample()});
    int kept = 0;
    for (const auto& [name, content] : files) {
        // The new copy is found by its content, because the name it got after the collision is not
        // fixed here.
        if (content == broken) {
            ++kept;
            EXPECT_TRUE(name.starts_with("profiles.json.unreadable-")) << name;
        }
    }
    EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace zolm::screens
