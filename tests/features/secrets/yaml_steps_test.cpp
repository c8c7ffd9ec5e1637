// The YAML reader's steps: a document's structure as a reader meets it, and any text read line by
// line as App Settings' values mix YAML with other lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/repeated_text.hpp"
#include "features/secrets/syntax/yaml.hpp"

namespace zolm::features::syntax {
namespace {

// The steps written one after the other: "{" and "[" a mapping and a list opening at their
// column ("{0"; a flow collection's bracket, "{" or "[", where it stands in another), "}" an end,
// "|" a document's end, "k:" a key, "=v" a scalar ('=' then its value, spelled in brackets
// where the spelling differs), "~" a nothing. Checks on the way that each step's spelling stands
// at its place, that a key's or a scalar's line end is that of the line it starts on, and that
// every key and "-" is followed by one node.
struct Written {
    std::string steps;
    bool balanced = true;
};

std::function<void(const YamlStep&)> writer(std::string_view text, Written& written) {
    // Where each line ends, the text's end last, found once for the steps of a long line.
    std::vector<std::size_t> line_ends;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' || text[at] == '\n') line_ends.push_back(at);
    }
    line_ends.push_back(text.size());
    // For each collection open, whether a key of it waits for its node.
    return [text, &written, line_ends, owed = std::vector<bool>{}](const YamlStep& step) mutable {
        EXPECT_EQ(step.spelled,
                  text.substr(step.place.first, step.place.second - step.place.first));
        if (step.meets == YamlMeets::key || step.meets == YamlMeets::scalar) {
            EXPECT_EQ(step.line_end, *std::ranges::lower_bound(line_ends, step.place.first));
        }
        std::string& out = written.steps;
        if (!out.empty()) out += ' ';
        const auto pay = [&] {
            if (!owed.empty()) owed.back() = false;
        };
        switch (step.meets) {
            case YamlMeets::mapping:
            case YamlMeets::list:
                out += step.meets == YamlMeets::mapping ? "{" : "[";
                if (step.column >= 0) out += std::to_string(step.column);
                pay();
                owed.push_back(false);
                return;
            case YamlMeets::end:
                out += "}";
                if (owed.empty() || owed.back()) written.balanced = false;
                if (!owed.empty()) owed.pop_back();
                return;
            case YamlMeets::key:
                out += std::string(step.value) + ":";
                if (owed.empty() || owed.back()) written.balanced = false;
                if (!owed.empty()) owed.back() = true;
                break;
            case YamlMeets::scalar:
                out += "=" + std::string(step.value);
                if (step.spelled != step.value) out += "[" + std::string(step.spelled) + "]";
                pay();
                break;
            case YamlMeets::nothing:
                out += "~";
                pay();
                break;
            case YamlMeets::document:
                out += "|";
                if (!owed.empty()) written.balanced = false;
                break;
        }
    };
}

Written written_document(std::string_view text, bool& whole) {
    Written written;
    whole = for_each_yaml_step(text, writer(text, written));
    return written;
}

Written written_lines(std::string_view text) {
    Written written;
    for_each_yaml_line_step(text, writer(text, written));
    return written;
}

// A whole document: each collection with its column, each key followed by one node.
TEST(YamlSteps, DocumentsGiveTheirStructure) {
    const struct {
        const char* what;
        std::string text;
        std::string steps;
    } cases[] = {
        {"nested mappings, a list of mappings, an empty value and an alias",
         "db:\n  password: \"Pa55\\\"w0rd\"\n  host:\nenv:\n  - name: A\n    value: *b\n",
         "{0 db: {2 password: =Pa55\"w0rd[Pa55\\\"w0rd] host: ~ } env: [2 {4 name: =A value: ~ } "
         "} }"},
        {"a list at its key's column, a block scalar and a flow mapping",
         "k:\n- a\n- |\n  x\n- {n: 1, m}\n", "{0 k: [0 =a =x\n[x] {2 n: =1 m: ~ } } }"},
        {"two documents", "a: 1\n---\n- b\n", "{0 a: =1 } | [0 =b }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool whole = false;
        const Written written = written_document(c.text, whole);
        EXPECT_TRUE(whole);
        EXPECT_EQ(written.steps, c.steps);
        EXPECT_TRUE(written.balanced);
    }
}

// Read line by line, YAML stands wherever lines read as YAML: a line that does not ends what it
// interrupts and may start a new root; a tab indents; a value runs over ": ".
TEST(YamlSteps, LinesReadAsYamlWhereTheyCan) {
    const struct {
        const char* what;
        std::string text;
        std::string steps;
    } cases[] = {
        {"prose before, between and after mappings",
         "Set these first.\ndb:\n  password: x\nThen restart the app\nuser: y\n",
         "{0 db: {2 password: =x } } {0 user: =y }"},
        {"a tab indents as a blank does", "db:\n\tpassword: x\n\tuser: y\n",
         "{0 db: {1 password: =x user: =y } }"},
        {"a value over a \": \", a quote and a flow list left open",
         "note: a: b # c\nq: 'open\nf: [a, b\n", "{0 note: =a: b q: ='open f: =[a, b }"},
        {"a root further in, then a key less far in than it", "    a: 1\n  b: 2\n",
         "{4 a: =1 } {2 b: =2 }"},
        {"a key's line below a plain value ends it, and starts a root", "a: x\n  b: y\n",
         "{0 a: =x } {2 b: =y }"},
        {"a key left without its value by a line of prose", "a:\nprose\n", "{0 a: ~ }"},
        {"words before a \":\" are prose, not a key", "Set these first:\n- a\n", "[0 =a }"},
        {"a key or an item less far in than its mapping or list continues it",
         "a:\n    b: 1\n  c: 2\nk:\n  - x\n- y\n", "{0 a: {4 b: =1 c: =2 } k: [2 =x =y } }"},
        {"a list of mappings, as a container's environment",
         "env:\n- name: DB_PASSWORD\n  value: 's3''cr'\n",
         "{0 env: [0 {2 name: =DB_PASSWORD value: =s3'cr[s3''cr] } } }"},
        {"a flow collection and a block scalar", "a: {k: [1, '2']}\nb: >-\n  c\n  d\n",
         "{0 a: {3 k: [ =1 =2 } } b: =c d[c\n  d] }"},
        {"a flow collection's values decoded, each its own", "a: {'k''1': 'x''y', k2: \"\\x41\"}\n",
         "{0 a: {3 k'1: =x'y[x''y] k2: =A[\\x41] } }"},
        {"a key ends at the first \":\" before a blank or its line's end, after blanks too",
         "a:b: c\nu:v:\n  w  : x:y\n", "{0 a:b: =c u:v: {2 w: =x:y } }"},
        {"lines parted by a lone carriage return", "a: 1\rb:\r  c: 2\r",
         "{0 a: =1 b: {2 c: =2 } }"},
        {"documents apart and a root that is a line of text", "--- \nJust text\n---\nk: v\n",
         "| | {0 k: =v }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Written written = written_lines(c.text);
        EXPECT_EQ(written.steps, c.steps);
        EXPECT_TRUE(written.balanced);
    }
}

// A mapping's keys one after the other, the commonest lines, give the same steps in a document
// and read line by line, whatever follows each key's ":" and whatever ends its line.
TEST(YamlSteps, KeysOneAfterTheOtherReadAlikeEitherWay) {
    const struct {
        const char* what;
        std::string text;
        std::string steps;
    } cases[] = {
        {"keys holding nothing, a mapping below one, a comment after a value",
         "a:\nb:\n  c: 1\n  d:\ne: x # note\n", "{0 a: ~ b: {2 c: =1 d: ~ } e: =x }"},
        {"lines ending in CR LF, a tab before a value", "a: 1\r\nb:\t2\r\nc:\r\n",
         "{0 a: =1 b: =2 c: ~ }"},
        {"a document's end between keys at the line's start", "a: 1\n...\nb: 2\n",
         "{0 a: =1 } | {0 b: =2 }"},
        {"a \"#\" and a \":\" inside values, a quoted value", "a: x#y # z\nb: 'q'\nc: u:v\n",
         "{0 a: =x#y b: =q c: =u:v }"},
        {"the keys of list items' mappings", "- a: 1\n  b: 2\n- c: 3\n  d:\n",
         "[0 {2 a: =1 b: =2 } {2 c: =3 d: ~ } }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool whole = false;
        EXPECT_EQ(written_document(c.text, whole).steps, c.steps);
        EXPECT_TRUE(whole);
        EXPECT_EQ(written_lines(c.text).steps, c.steps);
    }
}

using zolm::testing::repeated;

// A flow collection on one line gives the same steps read line by line as in a document, few or
// many: one mapping of two members (6 steps), or a thousand (over 6,000).
TEST(YamlSteps, FlowCollectionsReadLineByLineAsInADocument) {
    const std::string item = "{a: 'x''y', b: \"\\x41\"}, ";
    for (const std::size_t items : {std::size_t{1}, std::size_t{1000}}) {
        SCOPED_TRACE(items);
        const std::string text = "k: [" + repeated(item, items * item.size()) + "end]\n";
        bool whole = false;
        const Written document = written_document(text, whole);
        ASSERT_TRUE(whole);
        EXPECT_EQ(written_lines(text).steps, document.steps);
    }
}

// Texts of 1 MiB of one shape each, read line by line in the time of their length: a quote or a
// flow collection searched for its close to the text's end from each line would take minutes.
TEST(YamlSteps, HostileLinesAreReadInTheTimeOfTheirLength) {
    constexpr std::size_t kSize = std::size_t{1} << 20;
    const std::string texts[] = {
        repeated("a: 'x\n", kSize),
        repeated("a: \"x\\\n", kSize),
        repeated("[\n", kSize),
        repeated("a: [b, {c\n", kSize),
        repeated("a: x\n  b: y\n", kSize),
        repeated("prose of a note\n\tk: v\n", kSize),
        "a: |\n" + repeated("\t x\n", kSize),
        "a:\n" + repeated(" ", kSize) + "b\n",
        repeated("- ", kSize) + "x\n",
        repeated("k: v\n ", kSize),
        repeated(":", kSize),
        "a: [" + repeated("'x''y', {k: \"\\x41\"}, ", kSize) + "z]\n",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const auto start = std::chrono::steady_clock::now();
        Written written;
        for_each_yaml_line_step(text, writer(text, written));
        EXPECT_TRUE(written.balanced);
        // Well under a second each; ample for a sanitized build on a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

}  // namespace
}  // namespace zolm::features::syntax
