// Where the program's files lie, and that profile text cannot lead outside the data root.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../support/temp_dir.hpp"
#include "records/chain_health.hpp"
#include "records/data_folders.hpp"
#include "records/function_app.hpp"
#include "records/resource_health.hpp"

namespace zolm::records {
namespace {

namespace fs = std::filesystem;

// Environment variables belong to the whole process, so a value set by one test would reach the
// next one run. This fixture records the three variables before a test body and puts them back
// after it, also when an assertion in the body has failed.
class DataFolders : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"}) {
            // A variable that was absent is removed again, not set to "", which getenv would
            // report as present.
            if (saved_[name].has_value()) {
                ::setenv(name, saved_[name]->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // The text is copied at once, because the pointer from getenv may no longer hold once
            // setenv or unsetenv has run.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    // Keyed by variable name; nullopt means the variable was not set at all.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DataFolders, RootsFollowXdgThenHomeThenCurrentFolder) {
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(app_data_root(), fs::path("/x/config/zolm-monitor"));
    EXPECT_EQ(local_cache_root(), fs::path("/x/cache/zolm-monitor"));
    EXPECT_EQ(profile_data_dir("s1", "rg1", "app1"), "/x/config/zolm-monitor/s1_rg1_app1");

    // A relative XDG value is not a base folder; the default below $HOME stands in.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(app_data_root(), fs::path("/home/u/.config/zolm-monitor"));
    EXPECT_EQ(local_cache_root(), fs::path("/home/u/.cache/zolm-monitor"));

    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // With no base left, the roots are relative paths and so follow the current folder.
    EXPECT_EQ(app_data_root(), fs::path("./zolm-monitor"));
    EXPECT_EQ(profile_data_dir("s1", "rg1", "app1"), "./zolm-monitor/s1_rg1_app1");
}

TEST_F(DataFolders, ProfileFolderNames) {
    ::setenv("XDG_CONFIG_HOME", "/r", 1);
    // The three parts are joined with "_" as they stand, and an empty group leaves two in a row.
    // The join does not mark where a part ends: "rg_x" with "app" and "rg" with "x_app" both give
    // s1_rg_x_app.
    const struct {
        const char *subscription, *resource_group, *app_name, *folder;
    } cases[] = {
        {"s1", "", "app1", "/r/zolm-monitor/s1__app1"},
        {"s1", "rg_x", "app", "/r/zolm-monitor/s1_rg_x_app"},
        {"s1", "rg", "x_app", "/r/zolm-monitor/s1_rg_x_app"},
        {"s\xC3\xA9", "r g", "a.b", "/r/zolm-monitor/s\xC3\xA9_r g_a.b"},
        // Text that would lead outside the root names no folder at all.
        {"..", "rg", "app", ""},
        {"s", ".", "app", ""},
        {"s", "rg", "../../etc", ""},
        {"s/..", "rg", "app", ""},
        {"s", "r\\g", "app", ""},
        {"s", "rg", "a\npp", ""},
        {"s", "rg", "a\x7fpp", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profile_data_dir(c.subscription, c.resource_group, c.app_name), c.folder)
            << c.subscription << "|" << c.resource_group << "|" << c.app_name;
    }
    // The length is given because a plain literal would end at the NUL and pass as the valid name
    // "s".
    EXPECT_EQ(profile_data_dir(std::string("s\0x", 3), "rg", "app"), "");
}

TEST_F(DataFolders, UnsafeProfileReadsAndWritesNothing) {
    testing::TempDataRoots roots;
    const auto outside = roots.path() / "config" / "x_rg_app";
    // "../x" would be a sibling of the data root; a file planted there must not be read.
    testing::write_file(outside / "resource_health_cache.json", R"({"rows":[],"last_fetched":5})");
    // 0 is the stamp of an empty snapshot; 5 would mean that the planted file was read.
    EXPECT_EQ(load_resource_health_cache("../x", "rg", "app").last_fetched, 0u);
    save_resource_health_cache("../x", "rg", "app", {{}, 9});
    save_functions_cache("../x", "rg", "app", {});
    EXPECT_EQ(testing::read_file(outside / "resource_health_cache.json"),
              R"({"rows":[],"last_fetched":5})");
    EXPECT_FALSE(fs::exists(outside / "functions_cache.json"));
    // The saves must not even make the data root on their way to being refused.
    EXPECT_FALSE(fs::exists(roots.path() / "config" / "zolm-monitor"));
}

}  // namespace
}  // namespace zolm::records
