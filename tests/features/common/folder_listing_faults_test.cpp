// A folder entry the system fails to read costs that entry only: the listings of templates, saved
// requests and saved payloads go on after it. The failure is made by this program's own readdir,
// which stands in front of the C library's for every caller in the process.

#include <dirent.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "features/api_test/request_store.hpp"
#include "features/chain_detail/message_templates.hpp"

namespace {

// The entry whose read fails, when set.
const char* g_unreadable_entry = nullptr;

}  // namespace

// Reads on through the C library's readdir and fails, once per listing, where it meets the
// unreadable entry (which is then passed over, as a file system skips an entry it cannot read).
extern "C" dirent* readdir(DIR* dir) {
    using Readdir = dirent* (*)(DIR*);
    static const auto next = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
    dirent* entry = next(dir);
    if (entry && g_unreadable_entry && std::strcmp(entry->d_name, g_unreadable_entry) == 0) {
        errno = EIO;
        return nullptr;
    }
    return entry;
}

namespace zolm::features {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Twenty good names around one unreadable, so that whatever order the listing takes, the
// unreadable one is rarely the last.
std::vector<std::string> listed_around_a_failure(
    const fs::path& folder, const std::function<std::vector<std::string>()>& list) {
    for (int i = 0; i < 10; ++i)
        write_file(folder / ("a" + std::to_string(i) + ".json"), "{}");
    write_file(folder / "broken.json", "{}");
    for (int i = 0; i < 10; ++i)
        write_file(folder / ("b" + std::to_string(i) + ".json"), "{}");
    g_unreadable_entry = "broken.json";
    auto names = list();
    g_unreadable_entry = nullptr;
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> twenty_good(const std::string& suffix = "") {
    std::vector<std::string> names;
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < 10; ++i)
            names.push_back(prefix + std::to_string(i) + suffix);
    return names;
}

TEST(FolderListingFaults, AnUnreadableEntryIsSkippedAndTheListingGoesOn) {
    testing::TempDir dir;
    const std::string profile = dir.path().string();

    EXPECT_EQ(listed_around_a_failure(dir.path() / "_api-requests",
                                      [&] { return list_saved_requests(profile); }),
              twenty_good());
    EXPECT_EQ(listed_around_a_failure(dir.path() / ".zolm-monitor-payloads" / "wf",
                                      [&] { return list_payloads(profile, "wf"); }),
              twenty_good());

    const fs::path templates = dir.path() / kTemplatesFolder;
    const auto names = listed_around_a_failure(templates, [&] {
        std::vector<std::string> files;
        const auto loaded = load_message_templates(profile);
        // "{}" is no template: every file read gives one error line, which names the file.
        for (const auto& error : loaded.errors)
            files.push_back(fs::path(error.substr(0, error.find(": "))).filename().string());
        return files;
    });
    EXPECT_EQ(names, twenty_good(".json"));
}

}  // namespace
}  // namespace zolm::features
