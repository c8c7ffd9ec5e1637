// The files the program reads from a workspace (a cloned repository can hold anything) and the
// request files of a profile, each replaced by what the data files' table puts in place of a
// document: every read ends at once, takes no memory in proportion to the file and reports a
// failure instead of a crash, a hang or an empty success.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "../../support/bad_files.hpp"
#include "../../support/temp_dir.hpp"
#include "features/api_test/request_store.hpp"
#include "features/api_test/sample_payload.hpp"
#include "features/chain_detail/message_templates.hpp"
#include "graph/links_file.hpp"
#include "services/pipeline_scan.hpp"

namespace zolm::features {
namespace {

namespace fs = std::filesystem;
using testing::bad_files;
using testing::peak_rss_kib;
using testing::write_file;

// One file the program reads: where it stands below the workspace (or profile) folder, and
// whether reading it reported that it did not read.
struct WorkspaceFile {
    const char* name;
    fs::path where;
    std::function<bool(const fs::path& folder)> read_failed;
};

std::vector<WorkspaceFile> workspace_files() {
    return {
        {"message template", fs::path(kTemplatesFolder) / "bad.json",
         [](const fs::path& folder) {
             const auto loaded = load_message_templates(folder.string());
             return loaded.templates.empty() && loaded.errors.size() == 1;
         }},
        {"workflow definition", "logic_apps/wf/workflow.json",
         [](const fs::path& folder) {
             return build_sample_payload(folder.string(), "wf") == "{}";
         }},
        {"pipeline file", "pipelines/bad.yml",
         [](const fs::path& folder) {
             write_file(folder / "pipelines" / "good.yml", "$(Good)\n");
             const auto scan = services::scan_pipeline_variables(folder.string());
             return !scan.complete && scan.names.contains("Good");
         }},
        {"links file", "home/.zolm/chains/links.txt",
         [](const fs::path& folder) {
             ::setenv("HOME", (folder / "home").c_str(), 1);
             const fs::path path = chain::links_path(folder);
             fs::create_directories(path.parent_path());
             fs::rename(folder / "home/.zolm/chains/links.txt", path);
             return chain::load_links(folder).lines.empty();
         }},
        {"saved request", "_api-requests/bad.json",
         [](const fs::path& folder) { return !load_saved_request(folder.string(), "bad"); }},
        {"last request", "_api-test-last.json",
         [](const fs::path& folder) { return !load_last_request(folder.string()); }},
        {"saved payload", ".zolm-monitor-payloads/wf/bad.json",
         [](const fs::path& folder) { return !load_payload(folder.string(), "wf", "bad"); }},
    };
}

TEST(WorkspaceBadFiles, NoCrashNoHangBoundedMemoryAndAFailureSaid) {
    ::alarm(120);  // a read that blocks ends the test instead of hanging it
    const long rss_before = peak_rss_kib();
    for (const auto& bad : bad_files()) {
        for (const auto& file : workspace_files()) {
            SCOPED_TRACE(std::string(file.name) + " holding " + bad.what);
            testing::TempDir workspace;
            const fs::path path = workspace.path() / file.where;
            fs::create_directories(path.parent_path());
            bad.make(path);
            const bool failed = file.read_failed(workspace.path());
            // What no reader can take as a file: each says it did not read it.
            const std::string what = bad.what;
            if (what == "a FIFO" || what == "a link to /dev/zero" || what == "a 100 MB file") {
                EXPECT_TRUE(failed);
            }
        }
    }
    // Nothing was read whole: the 100 MB files and /dev/zero cost no memory.
    EXPECT_LT(peak_rss_kib() - rss_before, 64 * 1024);
    ::alarm(0);
}

}  // namespace
}  // namespace zolm::features
