// The tester's and the trigger panel's files: round trips, listings, unreadable files as absent,
// owner-only permissions, and names that would lead out of their folder.

#include "features/api_test/request_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "../../support/temp_dir.hpp"

namespace zolm::features {
namespace {

namespace fs = std::filesystem;
using records::SavedRequest;
using testing::TempDir;

// The mask drops the file type bits that st_mode also carries, so a regular file compares directly
// with 0600. A failed stat is reported here and yields 0, as info starts zeroed.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// GoogleTest builds a new fixture for each test, so no test sees files another one saved. The
// store functions take the folder as text from dir(), while dir_ serves to look at the files
// behind their back.
class RequestStore : public ::testing::Test {
  protected:
    std::string dir() const { return dir_.path().string(); }
    TempDir dir_;
};

TEST_F(RequestStore, SavedRequestsRoundTripOwnerOnly) {
    // The blank header pair, the quotes, the line breaks and the blank before the body must all
    // come back, so a save that trimmed or dropped anything fails the equality below.
    const SavedRequest request{
        "PATCH", "https://h/x?code=K", {{"A", "1"}, {"", ""}, {"é", "\"q\"\n"}}, " {\"a\": 1}\n"};
    EXPECT_EQ(save_saved_request(dir(), "orders call", request), std::nullopt);
    EXPECT_EQ(load_saved_request(dir(), "orders call"), request);
    EXPECT_EQ(mode_of(dir_.path() / "_api-requests" / "orders call.json"), 0600u);

    // Replacing keeps one name, and a file that was readable by others is tightened.
    fs::permissions(dir_.path() / "_api-requests" / "orders call.json", fs::perms(0644));
    const SavedRequest second{"GET", "https://h/y", {}, ""};
    // The file is 0644 at this point, so the 0600 expected afterwards has to come from the save
    // itself and not from the mode the file already had.
    EXPECT_EQ(save_saved_request(dir(), "orders call", second), std::nullopt);
    EXPECT_EQ(load_saved_request(dir(), "orders call"), second);
    EXPECT_EQ(mode_of(dir_.path() / "_api-requests" / "orders call.json"), 0600u);
    EXPECT_EQ(list_saved_requests(dir()), (std::vector<std::string>{"orders call"}));

    save_last_request(dir(), request);
    EXPECT_EQ(load_last_request(dir()), request);
    EXPECT_EQ(mode_of(dir_.path() / "_api-test-last.json"), 0600u);
    save_apim_config(dir(), {"rg-apim", "orders"});
    EXPECT_EQ(load_apim_config(dir()), (records::ApimConfig{"rg-apim", "orders"}));
    EXPECT_EQ(mode_of(dir_.path() / "_apim-config.json"), 0600u);
}

TEST_F(RequestStore, ListingAndUnreadableFiles) {
    const auto folder = dir_.path() / "_api-requests";
    // The suffix is matched with its letter case, which leaves out "c.txt" and "x.JSON". The name
    // ".json" lists as "", although std::filesystem sees no extension in it.
    for (const char* name : {"B.json", "a.json", "c.txt", "x.JSON", ".json"})
        testing::write_file(folder / name, "{}");
    // A folder named like a request is listed too: the listing goes by name alone. The order is by
    // bytes, so "B" (0x42) comes before "a" (0x61).
    fs::create_directories(folder / "d.json");
    EXPECT_EQ(list_saved_requests(dir()), (std::vector<std::string>{"", "B", "a", "d"}));

    const struct {
        const char* what;
        std::string text;
        // One expectation for both loaders, since each text is written as a saved request and as
        // the last request.
        bool loads;
    } files[] = {
        {"all four", R"({"method":"GET","url":"u","headers":[["a","b"]],"body":""})", true},
        {"an extra member is ignored",
         R"({"method":"GET","url":"u","headers":[],"body":"","note":1})", true},
        {"the array form", R"(["GET","u",[],""])", true},
        {"no body", R"({"method":"GET","url":"u","headers":[]})", false},
        {"headers as an object", R"({"method":"GET","url":"u","headers":{},"body":""})", false},
        {"a member twice", R"({"method":"GET","method":"PUT","url":"u","headers":[],"body":""})",
         false},
        {"not JSON", "method=GET", false},
        {"not UTF-8", "{\"method\":\"\xff\",\"url\":\"u\",\"headers\":[],\"body\":\"\"}", false},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        testing::write_file(folder / "probe.json", f.text);
        EXPECT_EQ(load_saved_request(dir(), "probe").has_value(), f.loads);
        testing::write_file(dir_.path() / "_api-test-last.json", f.text);
        EXPECT_EQ(load_last_request(dir()).has_value(), f.loads);
    }
    EXPECT_EQ(load_saved_request(dir(), "missing"), std::nullopt);
    // The empty name the listing shows for ".json" loads that file.
    const records::SavedRequest unnamed{"PUT", "https://h/x", {}, "{}"};
    // Written directly because saving refuses an empty name; only loading and listing accept one.
    testing::write_file(folder / ".json", records::write_json(unnamed, records::JsonStyle::Pretty));
    EXPECT_EQ(load_saved_request(dir(), ""), unnamed);
    testing::write_file(dir_.path() / ".zolm-monitor-payloads" / "wf" / ".json", "[1]");
    EXPECT_EQ(list_payloads(dir(), "wf"), std::vector<std::string>{""});
    EXPECT_EQ(load_payload(dir(), "wf", ""), "[1]");

    // No folder: nothing read, nothing written.
    EXPECT_TRUE(list_saved_requests("").empty());
    EXPECT_EQ(load_last_request(""), std::nullopt);
    // A value here is the error text; nullopt would mean the request was saved.
    EXPECT_TRUE(save_saved_request("", "x", {}).has_value());
}

TEST_F(RequestStore, NamesThatLeaveTheirFolderAreRefused) {
    // The profile list one level above the profile folders must survive any name.
    const auto root = dir_.path();
    // The profile sits one level below root, so "../../profiles" taken from its _api-requests
    // folder would resolve to root/profiles.json, the file written next.
    const auto profile = root / "profile";
    testing::write_file(root / "profiles.json", "[\"kept\"]");
    testing::write_file(profile / "_api-requests" / "ok.json", "{}");
    // The last name needs its explicit length of 3: built from the literal alone it would end at
    // the NUL and become "a", which is a valid name.
    const std::vector<std::string> names = {
        "../../profiles", "../profiles",         "..", ".", "", "a/b", "a\\b",
        "a\nb",           std::string("a\0b", 3)};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto refused = save_saved_request(profile.string(), name, {"GET", "u", {}, ""});
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(*refused,
                  "That cannot be a name: use one without \"/\", \"\\\" or control characters, "
                  "and not \".\" or \"..\".")
            << "said without quoting what was typed";
        // The same names are tried in both places a payload path takes one: as the payload's name,
        // then as the workflow whose folder holds it.
        EXPECT_TRUE(save_payload(profile.string(), "wf", name, "{}").has_value());
        EXPECT_TRUE(save_payload(profile.string(), name, "p", "{}").has_value());
        // For the empty name this is nullopt because this folder has no ".json" file, not because
        // loading refuses the name.
        EXPECT_EQ(load_saved_request(profile.string(), name), std::nullopt);
        EXPECT_EQ(load_payload(profile.string(), name, "p"), std::nullopt);
        EXPECT_TRUE(list_payloads(profile.string(), name).empty());
    }
    EXPECT_EQ(testing::read_file(root / "profiles.json"), "[\"kept\"]");
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files += entry.is_regular_file();
    // The two are profiles.json and ok.json from the setup. Counting below root also catches a
    // stray file that landed beside the profile folder.
    EXPECT_EQ(files, 2u) << "nothing was written anywhere";
}

TEST_F(RequestStore, PayloadsRoundTripPerWorkflow) {
    EXPECT_TRUE(list_payloads(dir(), "orders-wf").empty());
    EXPECT_FALSE(fs::exists(dir_.path() / ".zolm-monitor-payloads")) << "listing creates nothing";

    // A payload is kept as plain text, unlike a request: it need not parse, and its trailing blank
    // must survive.
    const std::string text = "not JSON at all\n  kept as typed ";
    EXPECT_EQ(save_payload(dir(), "orders-wf", "retry", text), std::nullopt);
    EXPECT_EQ(save_payload(dir(), "orders-wf", "Big", "{}"), std::nullopt);
    EXPECT_EQ(save_payload(dir(), "orders-wf", "retry-2", "{}"), std::nullopt);
    EXPECT_EQ(save_payload(dir(), "billing-wf", "other", "{}"), std::nullopt);
    EXPECT_EQ(load_payload(dir(), "orders-wf", "retry"), text);
    // Names are sorted without their suffix. By file name "retry-2.json" would come before
    // "retry.json", as "-" (0x2D) is below "." (0x2E).
    EXPECT_EQ(list_payloads(dir(), "orders-wf"),
              (std::vector<std::string>{"Big", "retry", "retry-2"}));
    const auto file = dir_.path() / ".zolm-monitor-payloads" / "orders-wf" / "retry.json";
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(save_payload(dir(), "orders-wf", "retry", "second"), std::nullopt);
    EXPECT_EQ(load_payload(dir(), "orders-wf", "retry"), "second");
    EXPECT_EQ(load_payload(dir(), "orders-wf", "missing"), std::nullopt);
}

// A file that does not read is kept aside by the next save, never written over.
TEST_F(RequestStore, AnUnreadableFileIsKeptAsideBySaving) {
    const SavedRequest request{"GET", "https://h/x", {}, ""};
    const records::ApimConfig config{"rg", "apim"};
    // The text ends inside a string, so it cannot parse as JSON and none of the three loaders can
    // read it.
    const std::string cut = "{\"method\": \"GET\", \"url\": \"cut";
    const struct {
        const char* what;
        fs::path file;
        std::function<void()> save;
        std::function<bool()> saved;
    } files[] = {
        {"a saved request", dir_.path() / "_api-requests" / "x.json",
         [&] { EXPECT_EQ(save_saved_request(dir(), "x", request), std::nullopt); },
         [&] { return load_saved_request(dir(), "x") == request; }},
        {"the last request", dir_.path() / "_api-test-last.json",
         [&] { save_last_request(dir(), request); },
         [&] { return load_last_request(dir()) == request; }},
        {"the API Management fields", dir_.path() / "_apim-config.json",
         [&] { save_apim_config(dir(), config); },
         [&] { return load_apim_config(dir()) == config; }},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        testing::write_file(f.file, cut);
        f.save();
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(f.file.parent_path())) {
            const auto name = entry.path().filename().string();
            // The last two files share a folder, so the full file name in the prefix keeps their
            // copies apart. Whatever follows "unreadable-" is left open.
            if (name.starts_with(f.file.filename().string() + ".unreadable-"))
                kept.push_back(testing::read_file(entry.path()));
        }
        // Exactly one copy with the old bytes: none would mean the text was lost.
        EXPECT_EQ(kept, std::vector<std::string>{cut});
        EXPECT_TRUE(f.saved());
    }
}

// A first save of a new name killed at any moment leaves no file or the whole one, never an empty
// name that lists but does not load.
TEST_F(RequestStore, AKilledFirstSaveLeavesNoEmptyName) {
    // The fixed seed repeats the same delays on each run; where in a save the kill lands still
    // depends on scheduling.
    std::mt19937 random(2812);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    for (int trial = 0; trial < 40; ++trial) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t saver = ::fork();
        if (saver == 0) {
            // The byte tells the parent that the child is running, so the delay below is spent on
            // saves and not on the fork.
            [[maybe_unused]] auto written = ::write(ready[1], "r", 1);
            // The loop has no exit: the child ends only by SIGKILL and so never returns into the
            // test framework as a second copy of the program.
            for (int i = 0;; ++i) {
                // Trial and counter make each name new, such as "3-17", so no save replaces an
                // older file.
                const std::string name = std::to_string(trial) + "-" + std::to_string(i);
                save_saved_request(dir(), name, {"POST", "https://h/" + name, {}, "{}"});
                save_payload(dir(), "wf", name, "{\"n\": \"" + name + "\"}");
            }
        }
        // This must come before the kill: a failed fork gives -1, and kill(-1) signals every
        // process the user may signal.
        ASSERT_GT(saver, 0);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
    }
    for (const auto& name : list_saved_requests(dir()))
        EXPECT_TRUE(load_saved_request(dir(), name).has_value()) << name;
    // A payload can be any text, so an empty file might load as "". Turning an absent one into ""
    // as well lets one comparison catch both.
    for (const auto& name : list_payloads(dir(), "wf"))
        EXPECT_NE(load_payload(dir(), "wf", name).value_or(""), "") << name;
}

TEST(DefaultCloudEvent, FiveMembersInKeyOrder) {
    const std::string text = default_cloud_event();
    // The search starts at 2 to skip the line break after the brace, so the cut falls at the end
    // of the second line.
    EXPECT_EQ(text.substr(0, text.find('\n', 2)), "{\n  \"data\": {},");
    const auto parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed, (nlohmann::json{{"data", nlohmann::json::object()},
                                      {"id", "test-001"},
                                      {"source", "zolm-monitor"},
                                      {"specversion", "1.0"},
                                      {"type", "com.example.event"}}));
    // nlohmann::json keeps object keys sorted, so dumping gives the same text only if the original
    // had its keys in that order, a two-space indent and no final line break. The comparison of
    // parsed values above cannot see any of this.
    EXPECT_EQ(parsed.dump(2), text);
}

}  // namespace
}  // namespace zolm::features
