// The chain display names file: its lines and single renames.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "../support/temp_dir.hpp"
#include "records/chain_names.hpp"

namespace zolm::records {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(ChainNames, FileReadsLines) {
    TempDir dir;
    const std::string folder = dir.path().string();
    EXPECT_TRUE(load_chain_names(folder).empty());  // no file
    EXPECT_TRUE(load_chain_names("").empty());

    write_file(dir.path() / ".zolm-monitor-names",
               "orders-wf = Orders\r\n\nno equals sign\na=b=c\n  spaced  =  Name  \r\n"
               "orders-wf=Orders EU\nempty =");
    const std::map<std::string, std::string> expected = {
        {"orders-wf", "Orders EU"}, {"a", "b=c"}, {"spaced", "Name"}, {"empty", ""}};
    EXPECT_EQ(load_chain_names(folder), expected);

    write_file(dir.path() / ".zolm-monitor-names", "a = \xff\n");  // not UTF-8
    EXPECT_TRUE(load_chain_names(folder).empty());
}

TEST(ChainNames, RenameReplacesThroughATemporaryAndNeverMakesTheFolder) {
    TempDir dir;
    const auto file = dir.path() / ".zolm-monitor-names";
    write_file(file, "a = A\n");
    ::chmod(file.c_str(), 0600);
    rename_chain(dir.path().string(), "b", "B");
    EXPECT_EQ(read_file(file), "a = A\nb = B\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);

    const auto missing = dir.path() / "no-such-profile";
    rename_chain(missing.string(), "b", "B");
    EXPECT_FALSE(fs::exists(missing));
}

TEST(ChainNames, RenamesOfTwoWindowsBothSurvive) {
    TempDir dir;
    const std::string folder = dir.path().string();
    write_file(dir.path() / ".zolm-monitor-names", "a = A\nb = B\n");
    // Both windows loaded {a, b}; each renames one chain without knowing of the other's change.
    const auto first = load_chain_names(folder);
    EXPECT_EQ(rename_chain(folder, "a", "Alpha").at("a"), "Alpha");
    const auto second = rename_chain(folder, "c", "Gamma");
    const std::map<std::string, std::string> both = {{"a", "Alpha"}, {"b", "B"}, {"c", "Gamma"}};
    EXPECT_EQ(second, both);
    EXPECT_EQ(first.size(), 2u);
    // An empty name removes the chain's entry.
    rename_chain(folder, "b", "");
    EXPECT_EQ(read_file(dir.path() / ".zolm-monitor-names"), "a = Alpha\nc = Gamma\n");

    // A rename changes only the chain's own lines: the others, those without "=" too, stay.
    write_file(dir.path() / ".zolm-monitor-names",
               "# kept by hand\nz = Zulu\r\nno equals sign\n\na = A\nb = B\na = Again\n");
    EXPECT_EQ(rename_chain(folder, "a", "Alpha"),
              (std::map<std::string, std::string>{{"a", "Alpha"}, {"b", "B"}, {"z", "Zulu"}}));
    rename_chain(folder, "c", "Gamma");
    EXPECT_EQ(read_file(dir.path() / ".zolm-monitor-names"),
              "# kept by hand\nz = Zulu\nno equals sign\n\na = Alpha\nb = B\nc = Gamma\n");

    // A file that cannot be read is kept under another name, not saved over.
    write_file(dir.path() / ".zolm-monitor-names", "a = \xff\n");
    EXPECT_EQ(rename_chain(folder, "d", "Delta"),
              (std::map<std::string, std::string>{{"d", "Delta"}}));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename().string().starts_with(".zolm-monitor-names.unreadable-")) {
            EXPECT_EQ(read_file(entry.path()), "a = \xff\n");
            ++kept;
        }
    }
    EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace zolm::records
