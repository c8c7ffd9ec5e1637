// The document file rules and the caches built on them.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <fmt/format.h>
#include <thread>

#include "../support/temp_dir.hpp"
#include "records/az_config.hpp"
#include "records/chain_health.hpp"
#include "records/data_folders.hpp"
#include "records/document_file.hpp"
#include "records/event_grid.hpp"
#include "records/function_app.hpp"
#include "records/resource_health.hpp"

namespace zolm::records {
namespace {

namespace fs = std::filesystem;

// One chain present in both maps. Being unequal to HealthSnapshot{}, it lets a test tell a
// document that was read from one that fell back to empty.
HealthSnapshot sample_health() {
    HealthSnapshot snapshot;
    snapshot.health["A"] = {100.0, 2, 0, 1};
    snapshot.last_checked["A"] = 1700000000;
    return snapshot;
}

TEST(DocumentFiles, BadFilesReadAsEmpty) {
    testing::TempDir dir;
    const auto folder = dir.path().string();
    const auto file = dir.path() / "health_cache.json";
    const std::string good = write_json(sample_health(), JsonStyle::Pretty);
    // Each row breaks one reading rule, and a single breach empties the whole snapshot. The cut
    // row drops the last three characters, "}", a newline and "}", so both closing braces are
    // gone. The float row fails although 1.0 is a whole number.
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"byte-order mark", "\xEF\xBB\xBF" + good},
        {"second value", good + "{}"},
        {"cut short", good.substr(0, good.size() - 3)},
        {"not UTF-8", "{\"health\":{\"\xFF\":{}}}"},
        {"a float in an integer",
         R"({"health":{"A":{"dead_letters":1.0,"stuck_count":0,"failure_streak":0}}})"},
        {"a top-level array", "[]"},
    };
    // A missing file gives the same result as a bad one, so callers of the load cannot tell the
    // two apart.
    EXPECT_EQ(load_health_cache(folder), HealthSnapshot{}) << "missing file";
    for (const auto& c : bad) {
        testing::write_file(file, c.bytes);
        EXPECT_EQ(load_health_cache(folder), HealthSnapshot{}) << c.what;
    }
    // Puts "\r" before each newline of the pretty form. JSON counts it as whitespace, so the text
    // must still read as the same snapshot.
    std::string crlf;
    for (char ch : good) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    testing::write_file(file, crlf + "\r\n");
    EXPECT_EQ(load_health_cache(folder), sample_health()) << "CRLF line ends";
}

TEST(DocumentFiles, SaveCreatesFoldersAndReplacesWhole) {
    testing::TempDir dir;
    const auto folder = (dir.path() / "a" / "b").string();
    // Neither "a" nor "b" exists yet, so the save has to make both levels.
    save_health_cache(folder, sample_health());
    EXPECT_EQ(load_health_cache(folder), sample_health());
    // The second document is shorter than the first. Comparing the exact text shows that no tail
    // of the longer one stays behind.
    save_health_cache(folder, {});
    EXPECT_EQ(testing::read_file(fs::path(folder) / "health_cache.json"),
              "{\n  \"health\": {},\n  \"last_checked\": {}\n}");
    // No temporary file is left beside the document.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(DocumentFiles, EmptyFolderTextTouchesNothing) {
    testing::TempDir dir;
    const auto before = fs::current_path();
    // Empty folder text joined to a file name would give a path in the current folder. Moving into
    // an empty folder makes such a stray file visible to the is_empty check below.
    fs::current_path(dir.path());
    save_health_cache("", sample_health());
    append_history_point("", "A", {});
    EXPECT_EQ(load_health_cache(""), HealthSnapshot{});
    EXPECT_EQ(load_history(""), HistorySnapshot{});
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // The current folder is shared by the whole process. The checks above are EXPECTs, which do
    // not leave the test on failure, so this line is still reached.
    fs::current_path(before);
}

TEST(DocumentFiles, UnwritableFolderIsIgnored) {
    testing::TempDir dir;
    // A plain file where the folder should be: no folder can be made, even by root.
    testing::write_file(dir.path() / "plain", "x");
    const auto folder = (dir.path() / "plain" / "profile").string();
    // The save reports nothing to its caller. That it failed shows only in the empty load and in
    // the untouched plain file.
    save_health_cache(folder, sample_health());
    EXPECT_EQ(load_health_cache(folder), HealthSnapshot{});
    EXPECT_EQ(testing::read_file(dir.path() / "plain"), "x");
}

TEST(DocumentFiles, FailedReplaceLeavesOldFileAndNoTemporary) {
    testing::TempDir dir;
    const auto target = dir.path() / "doc.json";
    testing::write_file(target, "old");
    // A folder standing where the file should be cannot be renamed over.
    fs::create_directories(dir.path() / "blocked.json" / "x");
    EXPECT_FALSE(replace_file(dir.path() / "blocked.json", "new"));
    // A write that fails once the temporary exists, after some of the bytes or none.
    const TemporaryWriter failing[] = {
        [](int fd, std::string_view bytes) {
            // Half of "new and longer" is 7 of its 14 bytes, so the temporary holds a partial text
            // when the failure is reported.
            [[maybe_unused]] const auto half = ::write(fd, bytes.data(), bytes.size() / 2);
            return false;
        },
        [](int, std::string_view) { return false; },
    };
    for (const TemporaryWriter writer : failing) {
        // The writer is a process-wide setting, and the call hands back the one it replaces. It is
        // restored straight after the attempt, since the last replace_file of this test and the
        // saves of later tests need the working one.
        const TemporaryWriter previous = set_temporary_writer(writer);
        EXPECT_FALSE(replace_file(target, "new and longer"));
        set_temporary_writer(previous);
        EXPECT_EQ(testing::read_file(target), "old");
        // The two entries are doc.json and blocked.json; a third would be a temporary left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    }
    EXPECT_TRUE(replace_file(target, "new"));
    EXPECT_EQ(testing::read_file(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(DocumentFiles, OverlappingSavesNeverLeaveAMixedDocument) {
    testing::TempDir dir;
    const auto folder = dir.path().string();
    // With 2000 chains this document is far longer than the sample, so a mix of the two or a
    // half-written one would hardly parse as either.
    HealthSnapshot big;
    for (int i = 0; i < 2000; ++i)
        big.health["chain-" + std::to_string(i)] = {50.0, i, 1, 2};
    // Saved before any thread starts, so that a document exists from the first read on. Without it
    // an early load could be empty merely because no file was there.
    save_health_cache(folder, big);
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        // w is captured by value because the loop changes it while the threads run. Writers 1 and
        // 3 save the big document, 0 and 2 the sample.
        writers.emplace_back([&, w] {
            for (int i = 0; i < 10; ++i)
                save_health_cache(folder, w % 2 ? big : sample_health());
        });
    }
    bool saw_empty = false;
    // A partial document reads as empty, as does a missing one, so a single empty result means
    // that a reader caught the file between two states.
    for (int i = 0; i < 50; ++i)
        saw_empty |= load_health_cache(folder) == HealthSnapshot{};
    for (auto& t : writers)
        t.join();
    EXPECT_FALSE(saw_empty);
    const auto last = load_health_cache(folder);
    // Which writer finishes last is not fixed, so either document is right as long as it is whole.
    EXPECT_TRUE(last == big || last == sample_health());
}

TEST(ProfileList, LoadsSavesAndHidesAllOnOneBadProfile) {
    testing::TempDataRoots roots;
    EXPECT_TRUE(load_profile_list().empty());
    const std::vector<AzConfig> profiles{
        {.subscription = "s",
         .resource_group = "rg",
         .app_name = "a",
         .sb_namespace = "",
         .label = "Prod \xE2\x80\x94 EU"},
        {.subscription = "s2", .resource_group = "rg", .app_name = "b", .sb_namespace = "ns"}};
    save_profile_list(profiles);
    EXPECT_EQ(profile_list_path(), roots.path() / "config" / "zolm-monitor" / "profiles.json");
    EXPECT_EQ(load_profile_list(), profiles);
    testing::write_file(
        profile_list_path(),
        R"([{"subscription":"s","resource_group":"r","app_name":"a","sb_namespace":""},)"
        R"({"subscription":"s"}])");
    // The first profile has all four fields, but the second lacks three. The list is read as one
    // document, so the good profile is not returned alone.
    EXPECT_TRUE(load_profile_list().empty());
    testing::write_file(profile_list_path(), "[]  \n");
    EXPECT_TRUE(load_profile_list().empty());
}

TEST(ProfileCaches, ResourceHealthAndFunctions) {
    testing::TempDataRoots roots;
    EXPECT_EQ(load_resource_health_cache("s", "rg", "app"), ResourceHealthSnapshot{});
    const ResourceHealthSnapshot rows{
        {{"kv", "Microsoft.KeyVault/vaults", "Succeeded", "Available", 5}}, 6};
    save_resource_health_cache("s", "rg", "app", rows);
    EXPECT_EQ(load_resource_health_cache("s", "rg", "app"), rows);
    EXPECT_TRUE(
        fs::exists(fs::path(profile_data_dir("s", "rg", "app")) / "resource_health_cache.json"));

    const auto functions_file =
        fs::path(profile_data_dir("s", "rg", "app")) / "functions_cache.json";
    testing::write_file(functions_file, "{}");
    // An object without members reads as the default snapshot, so its fields may be absent.
    EXPECT_EQ(load_functions_cache("s", "rg", "app"), FunctionsSnapshot{});
    const FunctionsSnapshot snapshot{{{"f", "Running", "rg", "p"}},
                                     {{"f", {{"Fn", "node", false}}}},
                                     "ai",
                                     {{"f", {{"Fn", 3, -1, "t"}}}},
                                     42};
    save_functions_cache("s", "rg", "app", snapshot);
    EXPECT_EQ(load_functions_cache("s", "rg", "app"), snapshot);
    // The document itself is still valid here; the text after it is enough to have everything
    // refused.
    testing::write_file(functions_file, testing::read_file(functions_file) + " x");
    EXPECT_EQ(load_functions_cache("s", "rg", "app"), FunctionsSnapshot{});
}

TEST(DocumentFiles, ReplacingWritesThroughALinkAndKeepsTheMode) {
    testing::TempDir dir;
    const auto data = dir.path() / "data";
    const auto link = dir.path() / "link.json";
    testing::write_file(data / "real.json", "old");
    ASSERT_EQ(::chmod((data / "real.json").c_str(), 0600), 0);
    // The link's target is relative, so it resolves against the folder that holds the link and not
    // against the current folder.
    fs::create_symlink(fs::path("data") / "real.json", link);
    ASSERT_TRUE(replace_file(link, "new"));
    // A plain rename onto the link's path would put a regular file in its place and leave
    // real.json with the old text.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testing::read_file(data / "real.json"), "new");
    // The new text arrives in a new file with a mode of its own, so 0600 survives only if it is
    // carried over. Losing it could open a private file to other users.
    EXPECT_EQ(fs::status(data / "real.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // The temporary was made beside the target, and nothing is left beside either.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
    // The two entries are the data folder and the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

    // A link to a device is never replaced, nor is anything written to the device.
    fs::create_symlink("/dev/null", dir.path() / "null.json");
    // The link resolves to something that is not a regular file, and that alone makes the call
    // fail.
    EXPECT_FALSE(replace_file(dir.path() / "null.json", "x"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "null.json"));
    // Without the folder, told not to make it: nothing is made.
    EXPECT_FALSE(replace_file(dir.path() / "none" / "a.json", "x", MissingFolder::Fail));
    EXPECT_FALSE(fs::exists(dir.path() / "none"));
}

TEST(DocumentFiles, TemporariesOfKilledWritersGoWhenTheFolderIsWrittenAgain) {
    testing::TempDir dir;
    // A process that has ended: its pid names no process now.
    const pid_t gone = ::fork();
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program. The parent then waits for the child, because an ended process keeps its pid until
    // it has been reaped.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The number after ".tmp-" is the writer's pid. The three names cover a writer that has ended,
    // one that still runs (this process) and a name whose "x" is no pid; only the first may be
    // removed. Deleting the second would break a save in progress.
    const auto orphan = dir.path() / fmt::format("history.json.tmp-{}-3", gone);
    const auto live = dir.path() / fmt::format("history.json.tmp-{}-9", ::getpid());
    const auto lookalike = dir.path() / "notes.tmp-x-1";
    for (const auto& path : {orphan, live, lookalike})
        testing::write_file(path, "partial");
    for (const bool append : {false, true}) {
        // Written anew in each round, since the round before has removed it. That way the append
        // and the replace are each shown to clean up by themselves.
        testing::write_file(orphan, "partial");
        append ? append_file(dir.path() / "activity.jsonl", "x\n")
               : replace_file(dir.path() / "doc.json", "{}");
        EXPECT_FALSE(fs::exists(orphan)) << append;
        EXPECT_TRUE(fs::exists(live)) << append;
        EXPECT_TRUE(fs::exists(lookalike)) << append;
    }
}

TEST(DocumentFiles, AnAppendStartsOnAFreshLine) {
    testing::TempDir dir;
    const auto file = dir.path() / "activity.jsonl";
    // Only text that does not end in a newline gets one put before the new line. Without it the
    // cut record and the new one would share a line and both be lost to a reader that goes line by
    // line. An empty file gets no blank first line.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "b\n"}, {"a\n", "a\nb\n"}, {"{\"cut", "{\"cut\nb\n"},  // a writer killed mid-line
    };
    for (const auto& c : cases) {
        testing::write_file(file, c.before);
        ASSERT_TRUE(append_file(file, "b\n"));
        EXPECT_EQ(testing::read_file(file), c.after) << c.before;
    }
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
    // Opening a fifo for writing normally blocks until a reader comes, and there is none here. The
    // append must refuse it and return, or the test would hang.
    EXPECT_FALSE(append_file(dir.path() / "fifo", "b\n"));
}

TEST(DocumentFiles, AnUnreadableHealthCacheIsKeptAsideBeforeASave) {
    testing::TempDir dir;
    const auto folder = dir.path().string();
    testing::write_file(dir.path() / "health_cache.json", "{\"health\": [");
    // The existing document is cut short, so a plain replace would destroy text that someone might
    // still repair. The save moves it aside first and then writes the new one.
    save_health_cache(folder, sample_health());
    EXPECT_EQ(load_health_cache(folder), sample_health());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 2u);
    // A directory lists its entries in no fixed order, so the copy is taken to be whichever name
    // is not the document's own.
    const auto& copy = names[0] == "health_cache.json" ? names[1] : names[0];
    EXPECT_TRUE(copy.starts_with("health_cache.json.unreadable-")) << copy;
    EXPECT_EQ(testing::read_file(dir.path() / copy), "{\"health\": [");
}

TEST(EventGridCache, PathSaveLoadClear) {
    testing::TempDataRoots roots;
    const auto root = roots.path() / "cache" / "zolm-monitor";
    EXPECT_EQ(eg_cache_path("rg-1"), root / "eg_rg-1.json");
    // "/", ":" and "\" each become "_", while the space, the dot and the UTF-8 letter stay. A
    // group name therefore cannot add a folder level to the path.
    EXPECT_EQ(eg_cache_path("a/b:c\\d e.\xC3\xA9"), root / "eg_a_b_c_d e.\xC3\xA9.json");
    EXPECT_EQ(eg_cache_path(""), root / "eg_.json");

    // No value means that nothing usable is cached. A saved cache with no topics does have a
    // value, so an empty result need not be fetched again.
    EXPECT_FALSE(load_eg_cache("rg").has_value());
    clear_eg_cache("rg");  // deleting a missing file does nothing
    save_eg_cache("rg", {}, {});
    EXPECT_EQ(testing::read_file(eg_cache_path("rg")), R"({"topics":[],"sys_topics":[]})");
    const std::vector<TopicWithSubs> topics{
        {{"t", "/t", "https://t"},
         {{"s", "ServiceBusQueue", "q", {{"k", "StringIn", {"a", "b"}}}}}}};
    const std::vector<SysTopicWithSubs> sys{{{"st", "/st", "/src", "Microsoft.Storage"}, {}}};
    save_eg_cache("rg", topics, sys);
    const auto loaded = load_eg_cache("rg");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->topics, topics);
    EXPECT_EQ(loaded->sys_topics, sys);

    testing::write_file(eg_cache_path("rg"), R"({"topics":[]})");
    // Both lists are required, unlike the health and functions documents, where absent members
    // read as empty.
    EXPECT_FALSE(load_eg_cache("rg").has_value());
    clear_eg_cache("rg");
    EXPECT_FALSE(fs::exists(eg_cache_path("rg")));
}

}  // namespace
}  // namespace zolm::records
