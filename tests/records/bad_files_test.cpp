// What stands at a data file's path is not always a good document: a folder, a FIFO, a link, a
// huge or damaged file. Reading never crashes, hangs or takes memory in proportion to the file,
// and writing never destroys what the user had there.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "../support/bad_files.hpp"
#include "../support/temp_dir.hpp"
#include "records/activity_log.hpp"
#include "records/az_config.hpp"
#include "records/chain_health.hpp"
#include "records/chain_names.hpp"
#include "records/data_folders.hpp"
#include "records/document_file.hpp"
#include "records/event_grid.hpp"
#include "records/function_app.hpp"
#include "records/resource_health.hpp"

namespace zolm::records {
namespace {

namespace fs = std::filesystem;
using testing::bad_files;
using testing::kHugeBytes;
using testing::peak_rss_kib;
using testing::read_file;
using testing::write_file;

// One data file of the program: where it is, how it is read and how it is written.
struct DataFile {
    const char* name;
    // Worked out when called, not when the table is built, because some paths depend on the data
    // roots in force at that moment.
    std::function<fs::path()> path;
    // The result is dropped: the test asks only that the call returns.
    std::function<void()> read;
    std::function<void()> write;  // none: this layer never writes the file
};

// The lambdas copy the folder and the event, so they stay valid after this function returns. Rows
// that take no folder find their file through fixed ids such as "s", "rg" and "app".
std::vector<DataFile> data_files(const std::string& folder) {
    const ActivityEvent event{"10:00:00", 1, ActivityLevel::Info, "a", "t", ""};
    const auto profile = [] { return fs::path(profile_data_dir("s", "rg", "app")); };
    return {
        {"profiles", [] { return profile_list_path(); }, [] { load_profile_list(); }, nullptr},
        {"history", [=] { return fs::path(folder) / "history.json"; },
         [=] { load_history(folder); },
         [=] {
             append_history_point(folder, "A", {1, 90.0, 0, 0, 0});
         }},
        {"health cache", [=] { return fs::path(folder) / "health_cache.json"; },
         [=] { load_health_cache(folder); }, [=] { save_health_cache(folder, {}); }},
        {"activity log", [=] { return fs::path(folder) / "activity.jsonl"; },
         [=] {
             open_activity_log(folder);
             // Opening the folder that is already bound changes nothing, so the binding is undone
             // here; otherwise the second read would not touch the file.
             open_activity_log("");
         },
         [=] {
             // Appends straight to the folder's file, so no log has to be open and no flush is
             // needed.
             append_activity_lines(folder, {&event, 1});
         }},
        {"names", [=] { return fs::path(folder) / ".zolm-monitor-names"; },
         [=] { load_chain_names(folder); }, [=] { rename_chain(folder, "a", "A"); }},
        {"Event Grid cache", [] { return eg_cache_path("rg"); }, [] { load_eg_cache("rg"); },
         [] { save_eg_cache("rg", {}, {}); }},
        {"Function App cache", [=] { return profile() / "functions_cache.json"; },
         [] { load_functions_cache("s", "rg", "app"); },
         [] { save_functions_cache("s", "rg", "app", {}); }},
        {"resource-health cache", [=] { return profile() / "resource_health_cache.json"; },
         [] { load_resource_health_cache("s", "rg", "app"); },
         [] { save_resource_health_cache("s", "rg", "app", {}); }},
    };
}

// True when some file of the folder (links followed) begins with the bytes.
bool bytes_kept(const fs::path& folder, const std::string& bytes) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        // With an error code, an entry whose status cannot be read counts as no match instead of
        // throwing. The regular-file check comes before the read, which could block on a FIFO.
        std::error_code ec;
        if (fs::is_regular_file(entry.path(), ec) && read_file(entry.path()).starts_with(bytes)) {
            return true;
        }
    }
    return false;
}

// Looks at direct entries under whatever name, so something moved aside within the folder still
// counts as kept.
bool some_entry(const fs::path& folder, const std::function<bool(const fs::path&)>& test) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (test(entry.path())) return true;
    }
    return false;
}

// Pairs each kind of bad file with each data file, in fresh data roots, so nothing left by one
// pair reaches the next.
TEST(BadFiles, NoCrashNoHangBoundedMemoryNothingLost) {
    ::alarm(120);  // a read that blocks ends the test instead of hanging it
    const long rss_before = peak_rss_kib();
    // This table only gives the number of rows; none of its functions is called, so the empty
    // folder is never used.
    const std::size_t kinds = data_files("").size();
    for (const auto& bad : bad_files()) {
        for (std::size_t row = 0; row < kinds; ++row) {
            testing::TempDataRoots roots;
            const std::string folder = (roots.path() / "profile").string();
            // Built again for each pair, since the folder lies under that pair's own roots.
            const DataFile file = data_files(folder)[row];
            const fs::path path = file.path();
            fs::create_directories(path.parent_path());
            bad.make(path);
            SCOPED_TRACE(std::string(file.name) + " holding " + bad.what);

            file.read();
            if (file.write) file.write();
            // The second read meets whatever the write left behind, which may differ from what the
            // first read met.
            file.read();

            const fs::path where = path.parent_path();
            if (!bad.bytes.empty()) {
                EXPECT_TRUE(bytes_kept(where, bad.bytes));
            }
            // Compared as a string_view, since == on two char pointers would compare addresses and
            // not text.
            if (std::string_view(bad.what) == "a folder") {
                EXPECT_TRUE(some_entry(
                    where, [](const fs::path& p) { return read_file(p / "inside") == "kept"; }));
            }
            if (std::string_view(bad.what) == "a FIFO") {
                // symlink_status describes the entry itself, so a link to a FIFO does not pass for
                // the FIFO.
                EXPECT_TRUE(some_entry(
                    where, [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }));
            }
            if (std::string_view(bad.what) == "a 100 MB file") {
                EXPECT_TRUE(some_entry(where, [](const fs::path& p) {
                    std::error_code ec;
                    return fs::file_size(p, ec) >= kHugeBytes;
                }));
            }
            EXPECT_TRUE(fs::is_character_file("/dev/zero"));
        }
    }
    // Nothing was read whole: the 100 MB files cost no memory.
    EXPECT_LT(peak_rss_kib() - rss_before, 64 * 1024);
    ::alarm(0);
}

// One path takes each form in turn; the folder and the FIFO are removed before the next form is
// made there.
TEST(BadFiles, ReadsGiveTheReasonAndRefuseEarly) {
    testing::TempDir dir;
    const auto path = dir.path() / "doc.json";
    const auto reason = [&] {
        // A successful read gives the word "read", so a refusal that fails to happen shows up as a
        // plain text mismatch.
        const auto read = read_document_text(path);
        return read ? std::string("read") : read.error();
    };
    EXPECT_TRUE(reason().starts_with("cannot open:"));
    fs::create_directory(path);
    EXPECT_EQ(reason(), "not a regular file");
    fs::remove(path);
    // A blocking open of a FIFO for reading waits for a writer, and none exists here, so the
    // refusal must come without that wait.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(reason(), "not a regular file");
    fs::remove(path);
    write_file(path, "");
    // Growing the file fills it with zero bytes, which are valid UTF-8, so size is the reason
    // expected: 100 MiB against a limit of 64 MiB.
    fs::resize_file(path, kHugeBytes);
    EXPECT_EQ(reason(), "104857600 bytes is beyond the limit of 67108864 bytes");
    // 0xC3 starts a two-byte UTF-8 sequence, and the file ends before its second byte.
    write_file(path, "\xC3");
    EXPECT_EQ(reason(), "not valid UTF-8");
    write_file(path, "{}");
    const auto read = read_document_text(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->text, "{}");
    // The file has not changed since the read, so the stamp returned with the text must equal one
    // taken now.
    EXPECT_EQ(read->stamp, file_stamp(path));
}

}  // namespace
}  // namespace zolm::records
