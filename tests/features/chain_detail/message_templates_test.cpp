// Loading message templates: where the folder is looked for, which files are read, how a file
// is checked (first failure wins) and the order of the result.

#include "features/chain_detail/message_templates.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"

namespace zolm::features {
namespace {

namespace fs = std::filesystem;
using zolm::testing::TempDir;
using zolm::testing::write_file;

// Writes template files below a temporary directory, loads them with load_message_templates and
// compares the names, bodies and error strings that come back. A test places files with put,
// mostly filled by template_json, and names reduces the result to its template names in the order
// the loader gave them. Good files end up in templates and refused ones in errors, so the tests
// look at both lists. Tables of cases share one directory tree, which has to be emptied between
// cases.
std::string template_json(const std::string& name, const std::string& queue = "orders") {
    return R"({"name":")" + name + R"(","queue":")" + queue +
           R"j(","match":"(?P<day>\\d{8})","body":{}})j";
}

std::vector<std::string> names(const LoadedTemplates& loaded) {
    std::vector<std::string> out;
    for (const auto& t : loaded.templates)
        out.push_back(t.name);
    return out;
}

class MessageTemplates : public ::testing::Test {
  protected:
    // Writes a template file into the templates folder below `folder`.
    void put(const fs::path& folder, const std::string& file, const std::string& text) {
        const fs::path dir = folder / kTemplatesFolder;
        // Creates missing parents and accepts a folder that is already there, so put works
        // repeatedly in one test and also right after the workspace was removed.
        fs::create_directories(dir);
        write_file(dir / file, text);
    }
    TempDir root_;
    // Initialised from root_, so it has to stay declared after it. This only computes a path; the
    // folder exists once a test or put creates it.
    const fs::path workspace_ = root_.path() / "repo" / "workspace";
};

TEST_F(MessageTemplates, FolderIsLookedForInTheStartFolderThenOneLevelUp) {
    struct Case {
        const char* name;
        std::vector<fs::path> folders;  // each gets a template named after its index
        std::vector<std::string> expected;
    };
    const fs::path repo = root_.path() / "repo";
    const std::vector<Case> cases = {
        {"start folder wins over its parent", {workspace_, repo}, {"t0"}},
        {"only the parent has one", {repo}, {"t0"}},
        {"two levels up is never searched", {root_.path()}, {}},
        {"none at all", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of the previous case would be found by the next one. The second removal covers
        // a folder lying directly below root_, which removing repo does not reach.
        fs::remove_all(root_.path() / "repo");
        fs::remove_all(root_.path() / ".zolm-runner");
        fs::create_directories(workspace_);
        // In the first case the workspace gets t0 and the parent t1, so the expected list {t0}
        // also shows that the two folders are not merged.
        for (std::size_t i = 0; i < c.folders.size(); ++i)
            put(c.folders[i], "a.json", template_json("t" + std::to_string(i)));
        // For std::filesystem the parent of "a/b/" is "a/b", not "a". The spelling with a trailing
        // slash therefore checks that the step upwards still arrives at repo.
        for (const auto& start : {workspace_.string(), workspace_.string() + "/"}) {
            const auto loaded = load_message_templates(start);
            EXPECT_EQ(names(loaded), c.expected) << start;
            EXPECT_TRUE(loaded.errors.empty());
        }
    }
}

TEST_F(MessageTemplates, AnEmptyStartFolderMeansTheCurrentFolderOnly) {
    put(root_.path(), "a.json", template_json("here"));
    // The current folder belongs to the whole process, so it is put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure and still reach that line.
    const auto saved = fs::current_path();
    fs::create_directories(workspace_);
    fs::current_path(workspace_);
    EXPECT_TRUE(load_message_templates("").templates.empty());
    fs::current_path(root_.path());
    // The same empty argument now finds the template, so it is resolved against the current folder
    // at the time of the call.
    EXPECT_EQ(names(load_message_templates("")), (std::vector<std::string>{"here"}));
    fs::current_path(saved);
}

TEST_F(MessageTemplates, OnlyLowerCaseJsonFilesAreRead) {
    put(workspace_, "good.json", template_json("good"));
    put(workspace_, "upper.JSON", template_json("upper"));
    put(workspace_, "backup.json.bak", template_json("backup"));
    // std::filesystem treats a name that is just a leading dot and letters as having no extension,
    // which makes this different from good.json.
    put(workspace_, ".json", template_json("bare"));
    put(workspace_, "notes.txt", "not a template");
    fs::create_directories(workspace_ / kTemplatesFolder / "folder.json");
    const auto loaded = load_message_templates(workspace_.string());
    EXPECT_EQ(names(loaded), (std::vector<std::string>{"good"}));
    // The folder named like a file is read and refused; the others are not looked at.
    ASSERT_EQ(loaded.errors.size(), 1u);
    // Just the path and separator are pinned, because the reason for failing to read a folder is
    // left open.
    EXPECT_TRUE(loaded.errors[0].starts_with(
        (workspace_ / kTemplatesFolder / "folder.json").string() + ": "))
        << loaded.errors[0];
}

TEST_F(MessageTemplates, EachRejectedFileGivesItsFirstReason) {
    struct Case {
        std::string text;
        std::optional<std::string> reason;  // what follows "{path}: "; none: the file loads
    };
    // A body nested as deep as the reader allows (with the document's own object, 512 levels),
    // and one far deeper, which once ran the loader and the renderer out of stack.
    const auto nested_body = [](std::size_t depth) {
        return R"({"name":"n","queue":"q","match":"x","body":)" + std::string(depth, '[') +
               std::string(depth, ']') + "}";
    };
    // Texts with two faults pin the order of the checks: without name and body the name is
    // reported, and with a broken regex and no body the regex is. A value of the wrong type, such
    // as a numeric name, counts as missing, while a null body counts as present.
    const std::vector<Case> cases = {
        {R"({"name":"n","queue":"q","match":"x","body":null})", std::nullopt},
        {R"({"name":"n","queue":"q","match":"x","body":[1],"extra":true})", std::nullopt},
        {R"([{"name":"n"}])", "missing \"name\""},
        {R"("just text")", "missing \"name\""},
        {R"({"name":7,"queue":"q","match":"x","body":{}})", "missing \"name\""},
        {R"({"queue":"q","match":"x"})", "missing \"name\""},
        {R"({"Name":"n","queue":"q","match":"x","body":{}})", "missing \"name\""},
        {R"({"name":"n","match":"x","body":{}})", "missing \"queue\""},
        {R"({"name":"n","queue":"q","match":["x"],"body":{}})", "missing \"match\""},
        {R"({"name":"n","queue":"q","match":"(","body":{}})", "invalid \"match\" regex: "},
        {R"({"name":"n","queue":"q","match":"("})", "invalid \"match\" regex: "},
        {R"({"name":"n","queue":"q","match":"x"})", "missing \"body\""},
        {R"({"name":"n",)", "invalid JSON: "},
        {"\xff\xfe", std::string()},  // not UTF-8: the reader's own reason
        {nested_body(511), std::nullopt},
        {nested_body(20'000), "invalid JSON: nesting deeper than 512 levels"},
        {nested_body(200'000), "invalid JSON: nesting deeper than 512 levels"},
    };
    for (const auto& c : cases) {
        // The deepest case is over 400,000 characters long, so the trace shows just its start.
        SCOPED_TRACE(c.text.substr(0, 80));
        fs::remove_all(workspace_);
        put(workspace_, "t.json", c.text);
        const auto loaded = load_message_templates(workspace_.string());
        const std::string prefix = (workspace_ / kTemplatesFolder / "t.json").string() + ": ";
        if (!c.reason) {
            EXPECT_EQ(loaded.templates.size(), 1u);
            EXPECT_TRUE(loaded.errors.empty());
            continue;
        }
        EXPECT_TRUE(loaded.templates.empty());
        ASSERT_EQ(loaded.errors.size(), 1u);
        // An empty reason, or one ending in ": ", is compared as a prefix and must be followed by
        // at least one more character. Other reasons, such as missing "body", must match the whole
        // error.
        if (c.reason->empty() || c.reason->ends_with(": ")) {
            // Followed by the words of the reader, the parser or the engine.
            EXPECT_TRUE(loaded.errors[0].starts_with(prefix + *c.reason)) << loaded.errors[0];
            EXPECT_GT(loaded.errors[0].size(), prefix.size() + c.reason->size());
        } else {
            EXPECT_EQ(loaded.errors[0], prefix + *c.reason);
        }
    }
}

TEST_F(MessageTemplates, ABadFileDoesNotStopTheOthersAndNullBodiesAreKept) {
    put(workspace_, "a.json", R"({"name":"nulls","queue":"q","match":"x","body":null})");
    put(workspace_, "b.json", "{");
    put(workspace_, "c.json", template_json("other", "billing"));
    const auto loaded = load_message_templates(workspace_.string());
    EXPECT_EQ(names(loaded), (std::vector<std::string>{"nulls", "other"}));
    EXPECT_TRUE(loaded.templates[0].body.is_null());
    EXPECT_EQ(loaded.templates[1].queue, "billing");
    EXPECT_EQ(loaded.errors.size(), 1u);
}

TEST_F(MessageTemplates, SortedByNameBytesStableForEqualNames) {
    put(workspace_, "1.json", R"({"name":"beta","queue":"q","match":"x","body":1})");
    put(workspace_, "2.json", R"({"name":"alpha","queue":"q","match":"x","body":2})");
    put(workspace_, "3.json", R"({"name":"Alpha","queue":"q","match":"x","body":3})");
    put(workspace_, "4.json", R"({"name":"al","queue":"q","match":"x","body":4})");
    const auto loaded = load_message_templates(workspace_.string());
    // Byte order puts "Alpha" first, as 'A' (0x41) is below 'a' (0x61), and "al" before "alpha",
    // of which it is a prefix.
    EXPECT_EQ(names(loaded), (std::vector<std::string>{"Alpha", "al", "alpha", "beta"}));
}

TEST_F(MessageTemplates, TwoTemplatesOfOneNameKeepTheListingOrder) {
    put(workspace_, "x.json", R"({"name":"same","queue":"q","match":"x","body":"first"})");
    put(workspace_, "y.json", R"({"name":"same","queue":"q","match":"x","body":"second"})");
    // The order of a directory_iterator is unspecified, so the expected order is taken from a
    // listing of the same unchanged folder instead of assuming x before y.
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(workspace_ / kTemplatesFolder))
        listed.push_back(entry.path().filename() == "x.json" ? "first" : "second");
    const auto loaded = load_message_templates(workspace_.string());
    ASSERT_EQ(loaded.templates.size(), 2u);
    EXPECT_EQ(loaded.templates[0].body, listed[0]);
    EXPECT_EQ(loaded.templates[1].body, listed[1]);
}

}  // namespace
}  // namespace zolm::features
