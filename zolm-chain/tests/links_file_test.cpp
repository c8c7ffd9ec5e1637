/*
 * Checks how a workspace's hand-written links are found, read, moved and saved, and how their
 * lines are judged against known workflow names. A workspace path becomes a stem and the stem a
 * path under $HOME; loading reads that file or turns to an older one in the workspace, which it
 * copies over. Tests that write to disk share a fixture that points $HOME at a temporary folder,
 * so its setup has to run before a links path is computed. The last tests work on lines in memory
 * and need no folder.
 */
#include "graph/links_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <thread>

namespace zolm::chain {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives "" as well, so a comparison with "" does not prove that the
// file exists. Binary mode keeps each \r\n as it is.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder with $HOME pointed at its "home" for the test's lifetime.
class LinksFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so the text has to be a modifiable buffer, and
        // root_ is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "zolm-chain-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Copied into a string because setenv may invalidate the pointer from getenv. An empty
        // optional means that HOME was not set, which TearDown keeps apart from a HOME set to
        // nothing.
        if (const char* home = std::getenv("HOME")) saved_home_ = home;
        ::setenv("HOME", home().c_str(), 1);
        workspace_ = root_ / "work" / "orders-app";
        fs::create_directories(workspace_);
    }
    void TearDown() override {
        if (saved_home_) {
            ::setenv("HOME", saved_home_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
        // With an error code these calls report failure without throwing. The permissions come
        // back first, since a folder without them could not be emptied.
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    fs::path home() const { return root_ / "home"; }
    fs::path tool_file() const { return links_path(workspace_); }
    fs::path old_file() const { return workspace_ / ".zolm-chain"; }

    fs::path root_;
    fs::path workspace_;
    std::optional<std::string> saved_home_;
};

// The hashes are fixed, so they must come from the path's text and not from the machine or its
// current folder. In the second case the space and the accented letter after "Flux" become one
// dash each; the last accented letter's dash is followed by the one before the hash, which gives
// "Mes-Flux--t--" and eight hex digits.
TEST(LinksFileStem, NameAndHashOfPathsThatDoNotExist) {
    // The last literal is split in two because a "b" directly after \xFF would be read as a
    // further hex digit of the escape.
    const std::pair<const char*, const char*> cases[] = {
        {"/remote/sub1/orders-app", "orders-app-cf196311"},
        {"/remote/x/Mes Flux \xC3\xA9t\xC3\xA9", "Mes-Flux--t--ea199c9d"},
        {"", "project-cbf29ce4"},
        {"/remote/a/..", "project-f19443b3"},
        {"/remote/a/b/", "b-f0ad22b3"},
        {"relative/dir.name", "dir-name-2c23d78d"},
        // Not UTF-8: hashed and named after the text with U+FFFD in place of the byte.
        {"/remote/x/a\xFF"
         "b",
         "a-b-8580f81f"},
    };
    for (const auto& [workspace, stem] : cases) {
        EXPECT_EQ(links_file_stem(workspace), stem) << workspace;
    }
    EXPECT_EQ(links_file_stem("/"), "project-af63a24c");
}

TEST(LinksFileStem, NeverLeadsOutOfTheToolFolder) {
    const std::regex safe("[A-Za-z0-9_-]+-[0-9a-f]{8}");
    // The length 11 counts the nine characters of "/remote/a", the zero byte and "b"; without it
    // the string would end at the zero byte.
    const std::string hostile[] = {
        "..",
        "/remote/s/..",
        "/remote/s/.",
        "/remote/s/..\\..\\etc",
        "/remote/a\nb",
        std::string("/remote/a\0b", 11),
        "/remote/s/\x01\x7f",
        ".",
        "/remote/s/...",
        "/remote/s/ .. ",
        "C:\\Users\\x",
        "/remote/s/a:b*?|<>\"",
    };
    for (const auto& workspace : hostile) {
        const auto stem = links_file_stem(workspace);
        EXPECT_TRUE(std::regex_match(stem, safe)) << stem;
        // There is no fixture here, so HOME is whatever the process was given, and just the last
        // two parts of the path are compared.
        const fs::path file = links_path(workspace);
        EXPECT_EQ(file.parent_path().filename(), "chains");
        EXPECT_EQ(file.filename(), stem + ".txt");
    }
}

TEST_F(LinksFileTest, OneStemForEveryWayOfWritingAnExistingFolder) {
    const auto stem = links_file_stem(workspace_);
    EXPECT_TRUE(stem.starts_with("orders-app-")) << stem;
    fs::create_directory_symlink(workspace_, root_ / "alias");
    const fs::path forms[] = {
        workspace_ / "",
        workspace_ / ".",
        root_ / "work" / "." / "orders-app",
        root_ / "work" / "other" / ".." / "orders-app",
        fs::relative(workspace_, fs::current_path()),
        root_ / "alias",
    };
    fs::create_directories(root_ / "work" / "other");
    for (const auto& form : forms) {
        EXPECT_EQ(links_file_stem(form), stem) << form;
    }
    EXPECT_NE(links_file_stem(root_ / "work"), stem);
}

TEST_F(LinksFileTest, ToolFolderUnderHome) {
    const auto stem = links_file_stem("/remote/sub1/orders-app");
    EXPECT_EQ(links_path("/remote/sub1/orders-app"), home() / ".zolm" / "chains" / (stem + ".txt"));

    ::setenv("HOME", "", 1);  // used as it is, also when empty
    // fs::path compares part by part, so this path without a leading "." is not equal to the one
    // expected below, where HOME is unset and "." stands in for it.
    EXPECT_EQ(links_path("/remote/sub1/orders-app"),
              fs::path(".zolm") / "chains" / (stem + ".txt"));

    ::unsetenv("HOME");
    EXPECT_EQ(links_path("/remote/sub1/orders-app"),
              fs::path(".") / ".zolm" / "chains" / (stem + ".txt"));
}

// Trimming takes multi-byte white space from both ends and leaves inner spaces alone. A '#' makes
// a comment only at the front of the trimmed line, so "A->B # note" stays whole. "not a link"
// comes through because loading does not judge the form, and the last line counts without a
// newline.
TEST_F(LinksFileTest, LinesAreTrimmedWithoutBlanksAndComments) {
    write_file(tool_file(),
               "A->B\r\n"
               "\n"
               "   \t\r\n"
               "# a comment\n"
               "  # note\n"
               "A->B # note\r\n"
               "\xC2\xA0 C -> D : handoff \xE3\x80\x80\n"
               "not a link\n"
               "E->F");
    const auto loaded = load_links(workspace_);
    EXPECT_EQ(loaded.lines, (std::vector<std::string>{"A->B", "A->B # note", "C -> D : handoff",
                                                      "not a link", "E->F"}));
    EXPECT_TRUE(loaded.messages.empty());
}

// That the tool file exists decides, not what it holds; otherwise links that were deleted from it
// would come back from the old file.
TEST_F(LinksFileTest, ToolFileWithoutLinksEndsTheSearch) {
    write_file(tool_file(), "\n# nothing yet\n   \n");
    write_file(old_file(), "A->B\n");
    EXPECT_EQ(load_links(workspace_), LoadedLinks{});

    fs::resize_file(tool_file(), 0);
    EXPECT_EQ(load_links(workspace_), LoadedLinks{});
    EXPECT_EQ(read_file(tool_file()), "");
}

TEST_F(LinksFileTest, OldPerProjectFileIsCopiedToTheToolFolder) {
    // The comment, the blank line and the \r\n are there to show below that the text is copied
    // byte for byte, not rebuilt from the trimmed lines.
    const std::string old_text = "# moved\r\nA->B:x\r\n\r\nB->C\r\n";
    write_file(old_file(), old_text);
    const auto loaded = load_links(workspace_);
    EXPECT_EQ(loaded.lines, (std::vector<std::string>{"A->B:x", "B->C"}));
    EXPECT_EQ(loaded.messages,
              (std::vector<std::string>{"Migrated repo " + old_file().string() + " to tool home " +
                                        tool_file().string() +
                                        " \xE2\x80\x94 the repo copy can be deleted."}));
    EXPECT_EQ(read_file(tool_file()), old_text);
    EXPECT_EQ(read_file(old_file()), old_text);

    // From now on the tool folder's file answers, without a message.
    EXPECT_EQ(load_links(workspace_), (LoadedLinks{{"A->B:x", "B->C"}, {}}));
}

// The files beside the links file whose names start with `prefix`.
std::vector<fs::path> files_beside(const fs::path& file, std::string_view prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    return found;
}

TEST_F(LinksFileTest, ToolFileThatDoesNotReadIsKeptAsideForTheOldFile) {
    // In the first text 0xC3 opens a two-byte sequence that 0x28 cannot continue. The second has 5
    // + 4,194,304 bytes, just over the limit. Its long line starts with '#', so reading it would
    // give the same links as the old file; the message and the copied text are what tell the two
    // apart.
    const std::pair<const char*, std::string> cases[] = {
        {"not UTF-8", "A->\xC3\x28\n"},
        {"over 4 MiB", "A->B\n" + std::string(std::size_t{4} << 20, '#')},
    };
    for (const auto& [what, unreadable] : cases) {
        SCOPED_TRACE(what);
        // Each case starts without the folder, or the file kept aside by the first would be
        // counted in the second.
        fs::remove_all(tool_file().parent_path());
        write_file(tool_file(), unreadable);
        write_file(old_file(), "A->B\n");
        const auto loaded = load_links(workspace_);
        EXPECT_EQ(loaded.lines, (std::vector<std::string>{"A->B"}));
        ASSERT_EQ(loaded.messages.size(), 1u);
        EXPECT_TRUE(loaded.messages[0].starts_with("Migrated repo ")) << loaded.messages[0];
        EXPECT_EQ(read_file(tool_file()), "A->B\n");
        // The user's lines are beside it, as they were.
        const auto kept =
            files_beside(tool_file(), tool_file().filename().string() + ".unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(read_file(kept[0]), unreadable);
    }
}

TEST_F(LinksFileTest, FailedMoveStillGivesTheOldLines) {
    // With a regular file in this place no folder can be created below it, so the copy is bound to
    // fail.
    write_file(home() / ".zolm", "a file where the folder should be");
    write_file(old_file(), "A->B\n");
    const auto loaded = load_links(workspace_);
    EXPECT_EQ(loaded.lines, (std::vector<std::string>{"A->B"}));
    ASSERT_EQ(loaded.messages.size(), 1u);
    const std::string prefix =
        "Found repo " + old_file().string() + " but could not migrate to tool home: ";
    EXPECT_TRUE(loaded.messages[0].starts_with(prefix)) << loaded.messages[0];
    EXPECT_GT(loaded.messages[0].size(), prefix.size());
    EXPECT_EQ(read_file(old_file()), "A->B\n");
}

TEST_F(LinksFileTest, NothingToReadGivesNothing) {
    EXPECT_EQ(load_links(workspace_), LoadedLinks{});
    EXPECT_EQ(load_links(root_ / "missing"), LoadedLinks{});
    EXPECT_FALSE(fs::exists(tool_file()));

    write_file(old_file(), "A->\xFF\n");  // not UTF-8
    EXPECT_EQ(load_links(workspace_), LoadedLinks{});
    EXPECT_FALSE(fs::exists(tool_file()));
}

TEST_F(LinksFileTest, OnlyRegularFilesAreRead) {
    // A FIFO would block the read for ever, a folder is no text at all.
    ASSERT_EQ(::mkfifo(old_file().c_str(), 0600), 0);
    fs::create_directories(tool_file());
    EXPECT_EQ(load_links(workspace_), LoadedLinks{});

    fs::remove(old_file());
    fs::create_directory_symlink(root_, old_file());
    EXPECT_EQ(load_links(workspace_), LoadedLinks{});

    // A link to a regular file is followed.
    fs::remove(old_file());
    write_file(root_ / "shared-links.txt", "A->B\n");
    fs::create_symlink(root_ / "shared-links.txt", old_file());
    // fs::remove deletes a folder only when it is empty, so this also shows that the loads above
    // put nothing into it.
    fs::remove(tool_file());
    EXPECT_EQ(load_links(workspace_).lines, (std::vector<std::string>{"A->B"}));
}

TEST_F(LinksFileTest, SaveReplacesTheWholeFile) {
    // The result converts to true on failure, hence ASSERT_FALSE for a save that worked. The
    // fixture does not create the home folder, so this first save has to make the folders too.
    ASSERT_FALSE(save_links(workspace_, "A->B\nB->C\n"));
    EXPECT_EQ(read_file(tool_file()), "A->B\nB->C\n");
    ASSERT_FALSE(save_links(workspace_, "X->Y"));
    EXPECT_EQ(read_file(tool_file()), "X->Y");
    // read_file would give "" for a missing file as well; the count of one entry below shows that
    // the empty file is there.
    ASSERT_FALSE(save_links(workspace_, ""));
    EXPECT_EQ(read_file(tool_file()), "");
    // Nothing is left beside it.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(tool_file().parent_path()), fs::directory_iterator()),
        1);
}

TEST_F(LinksFileTest, SaveWritesThroughALinkAndKeepsThePermissions) {
    const fs::path target = root_ / "elsewhere" / "links.txt";
    write_file(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(tool_file().parent_path());
    fs::create_symlink(target, tool_file());
    ASSERT_FALSE(save_links(workspace_, "A->B\n"));
    // symlink_status looks at the link itself, where status would follow it. A save that renamed
    // its copy over the link would leave a regular file here and the target with its old text.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tool_file())));
    EXPECT_EQ(read_file(target), "A->B\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A process saves the links file over and over and is killed at a random moment, many times:
// the file always holds one whole version, and no temporary file outlives the next save.
TEST_F(LinksFileTest, KilledSaveLeavesAWholeFile) {
    // Each line carries the version number, so a mixture of two versions is noticed. version(1) is
    // 36,890 bytes long.
    const auto version = [](int n) {
        std::string text;
        for (int line = 0; line < 2000; ++line)
            text += "Version" + std::to_string(n) + "->Step" + std::to_string(line) + "\n";
        return text;
    };
    // Rebuilds the full text from the number in the first line. "Version" has seven letters, so
    // for "Version12->Step0" the arrow is at 9 and substr(7, 2) gives "12"; for "Version-3->Step0"
    // it gives "-3", since the minus sign alone is no arrow. An empty file is not whole.
    const auto whole = [&](const std::string& text) {
        const auto arrow = text.find("->");
        if (!text.starts_with("Version") || arrow == std::string::npos) return false;
        return text == version(std::stoi(text.substr(7, arrow - 7)));
    };
    ASSERT_FALSE(save_links(workspace_, version(0)));
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    for (int trial = 0; trial < 30; ++trial) {
        // The child sends a byte after its first save, so the kill does not come before it has
        // saved once. The parent closes its own write end before reading; otherwise the read would
        // wait for ever if the child ended early.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t saver = ::fork();
        if (saver == 0) {
            ::close(ready[0]);
            // _exit leaves out the exit handlers and the output buffers that fork copied from the
            // test program. The child must not get past its endless loop, or it would carry on
            // with the parent's test.
            if (save_links(workspace_, version(1)) || ::write(ready[1], "r", 1) != 1) ::_exit(1);
            for (int n = 2;; ++n)
                save_links(workspace_, version(n));
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        // Checked after the kill and the wait, so a failed start leaves no child behind. The wait
        // also makes sure that the child has stopped writing before the file is read.
        ASSERT_TRUE(started);
        ASSERT_TRUE(whole(read_file(tool_file()))) << "trial " << trial;
        // Trials 0 to 29 save versions -1 to -30, which the child, counting up from 1, does not
        // produce.
        ASSERT_FALSE(save_links(workspace_, version(-1 - trial)));
        EXPECT_EQ(files_beside(tool_file(), ""), std::vector<fs::path>{tool_file()})
            << "trial " << trial;
    }
}

TEST_F(LinksFileTest, SaveReportsWhatStoppedIt) {
    write_file(home() / ".zolm", "a file where the folder should be");
    EXPECT_TRUE(save_links(workspace_, "A->B"));

    // A folder in the file's place: the write succeeds, the replacing rename does not, and the
    // written copy is not left behind.
    fs::remove(home() / ".zolm");
    write_file(tool_file() / "keep", "");
    EXPECT_TRUE(save_links(workspace_, "A->B"));
    EXPECT_TRUE(fs::is_directory(tool_file()));
    EXPECT_EQ(
        std::distance(fs::directory_iterator(tool_file().parent_path()), fs::directory_iterator()),
        1);
}

struct ValidateCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> known;
    std::vector<std::string> problems;
};

TEST(LinkChecks, ValidateLinks) {
    const std::vector<std::string> site = {"A", "B", "C"};
    // Messages follow the order of the lines, and within a line the source comes before the
    // target, so "X->Y" gives two. A malformed line gives one, as it has no ends to look up.
    // "A->B->C:x" is split at the first arrow, which makes "B->C" its target, unknown although B
    // and C are both known.
    const ValidateCase cases[] = {
        {"known ends", {"A->B", "B->C:queue:x", " A -> C : y "}, site, {}},
        {"malformed",
         {"A B", "A=>B"},
         site,
         {"Malformed link (expected Source->Target:label): A B",
          "Malformed link (expected Source->Target:label): A=>B"}},
        {"unknown source, then unknown target",
         {"X->B", "A->Y:l", "X->Y"},
         site,
         {"Link references unknown workflow 'X': X->B",
          "Link references unknown workflow 'Y': A->Y:l",
          "Link references unknown workflow 'X': X->Y",
          "Link references unknown workflow 'Y': X->Y"}},
        {"empty source",
         {"->B", "->Z"},
         site,
         {"Link references unknown workflow '': ->B", "Link references unknown workflow '': ->Z",
          "Link references unknown workflow 'Z': ->Z"}},
        {"split like the graph does",
         {"A->B->C:x"},
         site,
         {"Link references unknown workflow 'B->C': A->B->C:x"}},
        {"names are case-sensitive",
         {"a->B"},
         site,
         {"Link references unknown workflow 'a': a->B"}},
        {"no known workflows",
         {"A->B", "bad"},
         {},
         {"Link references unknown workflow 'A': A->B",
          "Link references unknown workflow 'B': A->B",
          "Malformed link (expected Source->Target:label): bad"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(validate_links(c.lines, c.known), c.problems);
    }
}

TEST(LinkChecks, PartitionKeepsOrderOnBothSides) {
    const std::set<std::string, std::less<>> known = {"A", "B", "C"};
    const std::vector<std::string> lines = {"A->B", "A B",   "B->Ghost", " B -> C :x",
                                            "->C",  "C->A:", "A->B->C"};
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        // Both ends decide and the label does not: "C->A:" passes with an empty label, "->C" fails
        // because "" is not a known name, and "A->B->C" fails because its target is "B->C".
        const bool expected = line == "A->B" || line == " B -> C :x" || line == "C->A:";
        EXPECT_EQ(link_endpoints_known(line, known), expected);
    }
    // The first list takes the lines with known ends, the second the rest, each as written with
    // its spaces.
    EXPECT_EQ(
        partition_link_lines(lines, known),
        (PartitionedLinks{{"A->B", " B -> C :x", "C->A:"}, {"A B", "B->Ghost", "->C", "A->B->C"}}));
    EXPECT_EQ(partition_link_lines({}, known), PartitionedLinks{});
}

}  // namespace
}  // namespace zolm::chain
