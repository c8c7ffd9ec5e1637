// The workspace scan for pipeline variable references: which files and folders it reads, every
// reference form, and when it admits it did not see everything.

#include "services/pipeline_scan.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../support/temp_dir.hpp"

namespace zolm::services {
namespace {

using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

std::set<std::string> sorted(const std::unordered_set<std::string>& names) {
    return {names.begin(), names.end()};
}

std::set<std::string> references(std::string_view text) {
    std::unordered_set<std::string> names;
    collect_pipeline_references(text, names);
    return sorted(names);
}

TEST(PipelineScan, EveryReferenceForm) {
    const struct {
        const char* text;
        std::set<std::string> names;
    } cases[] = {
        {"url: $(ApiUrl)", {"ApiUrl"}},
        {"id: $(Build.BuildId) $(my-var_2)", {"Build.BuildId", "my-var_2"}},
        {"${{ variables.Region }}", {"Region"}},
        {"${{ variables['Storage Name'] }}", {"Storage Name"}},
        {"${{ variables[\"Quoted\"] }}", {"Quoted"}},
        {"$[variables.RunFlag] and $[ variables['Other'] ]", {"RunFlag", "Other"}},
        {"condition: eq(variables.DeployProd, 'true')", {"DeployProd"}},
        // Nested macros: the inner one only; spaces are no macro.
        {"$( Spaced ) $(Outer$(Inner))", {"Inner"}},
        // Not a reference: a longer word ending in "variables", or a bare name.
        {"myvariables.Foo ApiUrl", {}},
        {"$(Foo) $(foo) $(Foo)", {"Foo", "foo"}},
        // Empty or unfinished forms, up to the end of the text.
        {"$() variables[''] variables. variables.$x variables[ 'Open", {}},
        {"tail $(Unclosed", {}},
        {"ends with variables", {}},
        {"${{variables.A}}${{ variables [ 'B' ] }}", {"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(references(c.text), c.names);
    }
}

TEST(PipelineScan, FileNamesAndFolders) {
    const struct {
        const char* name;
        bool read;
    } files[] = {
        {"build.YML", true},   {"ci.Yaml", true}, {"deploy.yaml", true}, {"notes.txt", false},
        {"ci.yml.bak", false}, {".yml", false},   {"yml", false},        {"trail.", false},
    };
    for (const auto& f : files)
        EXPECT_EQ(is_pipeline_file_name(f.name), f.read) << f.name;

    for (const char* skipped : {"bin", "obj", ".vs", ".git", "target", ".vscode", "node_modules"})
        EXPECT_TRUE(is_skipped_pipeline_folder(skipped)) << skipped;
    for (const char* walked : {"Bin", "Node_Modules", "binaries", "bin2", "src"})
        EXPECT_FALSE(is_skipped_pipeline_folder(walked)) << walked;
}

TEST(PipelineScan, WalksTheWorkspace) {
    TempDir ws;
    const auto& root = ws.path();
    write_file(root / "azure-pipelines.YML", "- script: echo $(Top)\n");
    write_file(root / "deploy" / "stages" / "prod.yaml", "${{ variables.Deep }}\n");
    write_file(root / "Node_Modules" / "x.yml", "$(CaseFolder)\n");
    write_file(root / "node_modules" / "pkg" / "x.yml", "$(Skipped1)\n");
    write_file(root / "bin" / "x.yml", "$(Skipped2)\n");
    write_file(root / ".git" / "x.yml", "$(Skipped3)\n");
    write_file(root / "notes.txt", "$(NotPipeline)\n");
    write_file(root / "target", "$(FileNamedLikeAFolder)\n");  // a file, not a folder

    const auto scan = scan_pipeline_variables(root.string());
    EXPECT_TRUE(scan.complete);
    EXPECT_TRUE(scan.problems.empty());
    EXPECT_EQ(sorted(scan.names), (std::set<std::string>{"Top", "Deep", "CaseFolder"}));

    // The root is walked whatever its name.
    const auto in_bin = root / "deploy" / "bin";
    write_file(in_bin / "p.yml", "$(InBin)\n");
    EXPECT_EQ(sorted(scan_pipeline_variables(in_bin.string()).names),
              std::set<std::string>{"InBin"});
}

TEST(PipelineScan, SaysWhenItDidNotSeeEverything) {
    TempDir ws;
    const auto& root = ws.path();
    write_file(root / "good.yml", "$(Good)\n");

    // No root: did not run at all.
    const auto none = scan_pipeline_variables("");
    EXPECT_FALSE(none.complete);
    EXPECT_EQ(none.problems,
              std::vector<std::string>{"No local workspace folder is set on this profile."});

    for (const auto& missing : {root / "absent", root / "good.yml"}) {
        const auto scan = scan_pipeline_variables(missing.string());
        EXPECT_FALSE(scan.complete) << missing;
        EXPECT_TRUE(scan.names.empty());
        ASSERT_EQ(scan.problems.size(), 1u);
        EXPECT_NE(scan.problems[0].find("does not exist or is not a folder"), std::string::npos);
    }

    // A file that is not UTF-8 contributes nothing and makes the scan incomplete; the rest counts.
    write_file(root / "sub" / "latin1.yml", "$(Hidden) caf\xE9\n");
    auto scan = scan_pipeline_variables(root.string());
    EXPECT_FALSE(scan.complete);
    EXPECT_EQ(sorted(scan.names), std::set<std::string>{"Good"});
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_NE(scan.problems[0].find("latin1.yml could not be read: not valid UTF-8."),
              std::string::npos);
    fs::remove(root / "sub" / "latin1.yml");

    // A linked folder is not followed (a loop would never end); it is reported, not walked.
    TempDir elsewhere;
    write_file(elsewhere.path() / "linked.yml", "$(ThroughLink)\n");
    fs::create_directory_symlink(elsewhere.path(), root / "sub" / "shared");
    fs::create_directory_symlink(root, root / "sub" / "loop");
    scan = scan_pipeline_variables(root.string());
    EXPECT_FALSE(scan.complete);
    EXPECT_EQ(sorted(scan.names), std::set<std::string>{"Good"});
    EXPECT_EQ(scan.problems.size(), 2u);

    // Many problems: the first few and a count of the rest.
    for (int i = 0; i < 8; ++i)
        write_file(root / ("bad" + std::to_string(i) + ".yml"), "\xFF");
    scan = scan_pipeline_variables(root.string());
    ASSERT_EQ(scan.problems.size(), 6u);
    EXPECT_EQ(scan.problems.back(), "…and 5 more");
}

}  // namespace
}  // namespace zolm::services
