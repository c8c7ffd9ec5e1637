// The readers of entries on what a generated document does not show: where an entry says its
// spelling stands, what each reader refuses, and hostile texts of every shape read in the time of
// their length.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/repeated_text.hpp"
#include "features/secrets/syntax/json.hpp"
#include "features/secrets/syntax/xml.hpp"
#include "features/secrets/syntax/yaml.hpp"

namespace zolm::features::syntax {
namespace {

struct Given {
    std::string names;  // joined by "/"
    std::string value;
    std::string spelled;
    ValueForm form = ValueForm::bare;

    bool operator==(const Given&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Given& given) {
    return out << given.names << " = [" << given.value << "] spelled [" << given.spelled << "] "
               << static_cast<int>(given.form);
}

using Read = bool (*)(std::string_view, const EntryUse&);

bool read_strict_json(std::string_view text, const EntryUse& use) {
    return for_each_json_entry(text, JsonDialect::strict, use);
}
bool read_lenient_json(std::string_view text, const EntryUse& use) {
    return for_each_json_entry(text, JsonDialect::lenient, use);
}

std::vector<Given> entries(Read read, std::string_view text, bool& whole) {
    std::vector<Given> given;
    whole = read(text, [&](const Entry& entry) {
        std::string names;
        for (const auto name : entry.names)
            names += (names.empty() ? "" : "/") + std::string(name);
        EXPECT_EQ(entry.spelled,
                  text.substr(entry.place.first, entry.place.second - entry.place.first));
        given.push_back({names, std::string(entry.value), std::string(entry.spelled), entry.form});
    });
    return given;
}

// Each value with the names that lead to it and its spelling where it stands, escapes and
// references as written.
TEST(SyntaxEntries, EachValueComesWithItsNamesAndSpelling) {
    const struct {
        const char* what;
        Read read;
        std::string text;
        std::vector<Given> given;
    } cases[] = {
        {"JSON: a member's escaped name decoded, an array's elements under its member",
         read_strict_json,
         R"({"db": {"pass\u0077ord": "Pa55\"w0rd", "ports": [1433, true]}})",
         {{"db/password", "Pa55\"w0rd", "Pa55\\\"w0rd", ValueForm::quoted},
          {"db/ports", "1433", "1433", ValueForm::bare},
          {"db/ports", "true", "true", ValueForm::bare}}},
        {"lenient JSON: comments, a bare name, single quotes and a trailing comma",
         read_lenient_json,
         "// settings\n{user: 'o\\'ps', /* typed */ \"pin\": 0x1F,}",
         {{"user", "o'ps", "o\\'ps", ValueForm::quoted}, {"pin", "0x1F", "0x1F", ValueForm::bare}}},
        {"YAML: quoted scalars, a flow mapping, a list under its key and a folded block",
         for_each_yaml_entry,
         "db:\n  password: \"Pa55\\\"w0rd!x\"\n  note: 'Sup3r''Secret'\n  labels: {app: orders}\n"
         "hosts:\n- a.contoso.com\n- \"\\u00e9\"\ntext: >-\n  one\n  two\n",
         {{"db/password", "Pa55\"w0rd!x", "Pa55\\\"w0rd!x", ValueForm::quoted},
          {"db/note", "Sup3r'Secret", "Sup3r''Secret", ValueForm::quoted},
          {"db/labels/app", "orders", "orders", ValueForm::bare},
          {"hosts", "a.contoso.com", "a.contoso.com", ValueForm::bare},
          {"hosts", "\xC3\xA9", "\\u00e9", ValueForm::quoted},
          {"text", "one two", "one\n  two", ValueForm::block}}},
        {"XML: local names, an attribute, references and a CDATA section in one text",
         for_each_xml_entry,
         "<s:Envelope xmlns:s=\"urn:s\"><s:Body><Password Type=\"a&amp;b\">Ab1&amp;Cd2"
         "<![CDATA[<x>]]></Password></s:Body></s:Envelope>",
         {{"Envelope/Body/Password/Type", "a&b", "a&amp;b", ValueForm::attribute},
          {"Envelope/Body/Password", "Ab1&Cd2<x>", "Ab1&amp;Cd2<![CDATA[<x>]]>", ValueForm::text}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool whole = false;
        EXPECT_EQ(entries(c.read, c.text, whole), c.given);
        EXPECT_TRUE(whole);
    }
}

// What a reader does not take is no document of its syntax: it gives false and no entry.
TEST(SyntaxEntries, TextsNotOfTheSyntaxGiveNothing) {
    const std::string deep_json =
        std::string(kMostLevels + 1, '[') + std::string(kMostLevels + 1, ']');
    std::string deep_yaml;
    for (std::size_t level = 0; level <= kMostLevels; ++level)
        deep_yaml += std::string(level, ' ') + "a:\n";
    std::string deep_xml;
    for (std::size_t level = 0; level <= kMostLevels; ++level)
        deep_xml += "<a>";
    for (std::size_t level = 0; level <= kMostLevels; ++level)
        deep_xml += "</a>";
    const struct {
        const char* what;
        Read read;
        std::string text;
    } cases[] = {
        {"strict JSON with a comment", read_strict_json, "{\"a\": 1 // one\n}"},
        {"strict JSON with a trailing comma", read_strict_json, "[1,]"},
        {"strict JSON with a control character in a string", read_strict_json, "[\"a\tb\"]"},
        {"strict JSON with a number JSON has not", read_strict_json, "[01]"},
        {"JSON nested deeper than the readers read", read_strict_json, deep_json},
        {"lenient JSON that is a string alone", read_lenient_json, "'a'"},
        {"lenient JSON left open", read_lenient_json, "{'a': 1"},
        {"YAML that is prose", for_each_yaml_entry, "Just a sentence, of prose."},
        {"YAML with a value after a value", for_each_yaml_entry, "a: b: c\n"},
        {"YAML with a complex key", for_each_yaml_entry, "? a\n: b\n"},
        {"YAML indented by a tab", for_each_yaml_entry, "a:\n\tb: c\n"},
        {"YAML nested deeper than the readers read", for_each_yaml_entry, deep_yaml},
        {"a form body", for_each_yaml_entry, "a=1&b=2"},
        {"XML with an end tag of another element", for_each_xml_entry, "<a><b>x</a></b>"},
        {"XML with text outside its element", for_each_xml_entry, "<a>x</a> tail"},
        {"XML with a \"<\" in an attribute", for_each_xml_entry, "<a b=\"<\"/>"},
        {"XML nested deeper than the readers read", for_each_xml_entry, deep_xml},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool whole = true;
        EXPECT_TRUE(entries(c.read, c.text, whole).empty());
        EXPECT_FALSE(whole);
    }
}

using zolm::testing::repeated;

// Texts of 1 MiB of one shape each, read by every reader in the time of their length: a search
// to the text's end once per value or per line, or a name copied once per value below it, would
// take minutes.
TEST(SyntaxEntries, HostileTextsAreReadInTheTimeOfTheirLength) {
    constexpr std::size_t kSize = std::size_t{1} << 20;
    const std::string long_name(kSize / 2, 'n');
    const std::string texts[] = {
        "{" + repeated("k: v, ", kSize) + "k: v}",
        "[" + repeated("a,\n", kSize) + "b]",
        repeated("key: value\n", kSize),
        "a: b\n" + repeated("  c\n", kSize),
        "a: b" + repeated("\n", kSize) + "c: d\n",
        repeated("- ", kSize) + "x\n",
        "a" + repeated(": a", kSize),
        "\"" + repeated("a:", kSize),
        "text: |\n" + repeated("  line\n", kSize),
        "\"" + long_name + "\":\n" + repeated("  - x\n", kSize / 2),
        "{\"" + long_name + "\": [" + repeated("1,", kSize / 2) + "1]}",
        "{'" + long_name + "\\u00e9': [" + repeated("[1],", kSize / 2) + "1]}",
        "[" + repeated("/* x */ 1,", kSize) + "1]",
        "[" + repeated("/*", kSize),
        repeated("[", kSize),
        repeated("{\"a\":1}\n", kSize),
        "<a" + repeated(" b=\"c\"", kSize) + "/>",
        "<" + long_name + ">" + repeated("<b>x</b>", kSize / 2) + "</" + long_name + ">",
        "<a>" + repeated("&amp;", kSize) + "</a>",
        "<a>" + repeated("x<!-- c -->", kSize) + "</a>",
        "<a>" + repeated("<![CDATA[", kSize),
        repeated("<?", kSize),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const auto start = std::chrono::steady_clock::now();
        std::size_t given = 0;
        const EntryUse count = [&given](const Entry&) { ++given; };
        for (const Read read :
             {read_strict_json, read_lenient_json, static_cast<Read>(for_each_yaml_entry),
              static_cast<Read>(for_each_xml_entry)}) {
            read(text, count);
        }
        // Well under a second each; ample for a sanitized build on a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

}  // namespace
}  // namespace zolm::features::syntax
