// The readers of entries on what a generated document does not show: where an entry says its
// spelling stands, what each reader refuses, and hostile texts of every shape read in the time of
// their length.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/repeated_text.hpp"
#include "features/secrets/syntax/json.hpp"
#include "features/secrets/syntax/xml.hpp"
#include "features/secrets/syntax/yaml.hpp"
#include "records/json_reader.hpp"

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

// What the JSON reader meets, in order: brackets, names and values decoded, each spelled at its
// place, and in lenient JSON each comment's text between its marks.
TEST(SyntaxEntries, JsonIsReadAsPartsInOrder) {
    const std::string text = "// c\n{a: 'x\\ty', \"n\\u00e9\": [1, true], /* d */}";
    std::vector<std::string> met;
    const bool whole = read_json(text, JsonDialect::lenient, [&](const JsonEvent& event) {
        EXPECT_EQ(event.spelled,
                  text.substr(event.place.first, event.place.second - event.place.first));
        met.push_back(std::to_string(static_cast<int>(event.part)) + " " + std::string(event.text) +
                      "|" + std::string(event.spelled));
    });
    EXPECT_TRUE(whole);
    const auto part = [](JsonPart part, std::string_view text, std::string_view spelled) {
        return std::to_string(static_cast<int>(part)) + " " + std::string(text) + "|" +
               std::string(spelled);
    };
    EXPECT_EQ(met, (std::vector<std::string>{
                       part(JsonPart::comment, " c", " c"),
                       part(JsonPart::object_open, "{", "{"),
                       part(JsonPart::name, "a", "a"),
                       part(JsonPart::string, "x\ty", "x\\ty"),
                       part(JsonPart::name, "n\xC3\xA9", "n\\u00e9"),
                       part(JsonPart::array_open, "[", "["),
                       part(JsonPart::bare, "1", "1"),
                       part(JsonPart::bare, "true", "true"),
                       part(JsonPart::array_close, "]", "]"),
                       part(JsonPart::comment, " d ", " d "),
                       part(JsonPart::object_close, "}", "}"),
                   }));
    // Where the text is no document, the reader stops at what no document holds.
    EXPECT_FALSE(read_json("{\"a\": 1} x", JsonDialect::strict, {}));
    EXPECT_FALSE(read_json("{a: 1}", JsonDialect::strict, {}));
}

// Each byte of a string's decoded text maps back onto the character or the escape it was read
// from; a spelling that is no string of the dialect maps nothing.
TEST(SyntaxEntries, JsonStringBytesMapBackToTheirSpelling) {
    const struct {
        const char* spelled;
        JsonDialect dialect;
        std::optional<std::vector<Span>> places;
    } cases[] = {
        {"a\\\"b", JsonDialect::strict, std::vector<Span>{{0, 1}, {1, 3}, {3, 4}}},
        {"\\u00e9!", JsonDialect::strict, std::vector<Span>{{0, 6}, {0, 6}, {6, 7}}},
        {"\xC3\xA9", JsonDialect::strict, std::vector<Span>{{0, 1}, {1, 2}}},
        {"\\ud83d\\ude00", JsonDialect::strict, std::vector<Span>(4, Span{0, 12})},
        {"\\x41\\q", JsonDialect::lenient, std::vector<Span>{{0, 4}, {4, 6}}},
        {"a\\\r\nb", JsonDialect::lenient, std::vector<Span>{{0, 1}, {4, 5}}},
        {"\\x41", JsonDialect::strict, std::nullopt},
        {"\\ud83d", JsonDialect::strict, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelled);
        std::vector<Span> places;
        const bool read = json_decoded_places(c.spelled, c.dialect, places);
        EXPECT_EQ(read, c.places.has_value());
        if (c.places) {
            EXPECT_EQ(places, *c.places);
        }
    }
}

// Strict JSON is what the records' reader takes: the two agree on the edges of the grammar.
TEST(SyntaxEntries, StrictJsonIsWhatTheRecordsReaderTakes) {
    const std::string deepest = std::string(kMostLevels, '[') + std::string(kMostLevels, ']');
    const std::string too_deep = "[" + deepest + "]";
    const std::string texts[] = {
        "{}",
        " [1, -0, 0.5e+3, 1E-2, true, false, null] ",
        "\"a\"",
        "12",
        "{\"a\": {\"b\": [\"\\u00e9\\ud83d\\ude00\\/\\b\"]}}",
        "[\"\x7F\"]",
        "[\"\\u0000\"]",
        deepest,
        too_deep,
        "",
        " ",
        "[1,]",
        "{\"a\": 1,}",
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[-]",
        "[1e]",
        "['a']",
        "{a: 1}",
        "[\"a\tb\"]",
        "[\"\\x41\"]",
        "[\"\\ud800\"]",
        "[\"\\udc00\\ud800\"]",
        "[\"\xFF\"]",
        "\xEF\xBB\xBF[1]",
        "[1] [2]",
        "[1] x",
        "[1]\f",
        "[1 2]",
        "{\"a\" 1}",
        "{\"a\": 1 \"b\": 2}",
        "[nul]",
        "[True]",
        "[\"a\"",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(read_json(text, JsonDialect::strict, {}), !records::json_text_error(text));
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

// XML's parts written one after the other: "<name attribute=[value]>" ("/>" for one that closes
// itself), "[text]{what it holds}", "</name>" ("</name?>" where no end tag of its own closes it).
class PartsWritten : public XmlPartUse {
  public:
    explicit PartsWritten(std::string_view text) : text_(text) {}
    void start(const XmlStartTag& tag) override {
        written += "<" + std::string(tag.name);
        for (const XmlAttribute& attribute : tag.attributes) {
            written +=
                " " + std::string(attribute.name) + "=[" + std::string(attribute.value) + "]";
            EXPECT_EQ(attribute.spelled, place(attribute.place));
        }
        written += tag.closes_itself ? "/>" : ">";
    }
    void text(const XmlText& text) override {
        written += "[" + std::string(text.value) + "]{" + std::string(place(text.content)) + "}";
    }
    void end(const XmlEndTag& tag) override {
        written += "</" + std::string(tag.name) + (place(tag.place).empty() ? "?>" : ">");
    }
    std::string written;

  private:
    std::string_view place(Span span) const {
        return text_.substr(span.first, span.second - span.first);
    }
    std::string_view text_;
};

std::string parts_written(std::string_view text, XmlReading reading) {
    PartsWritten parts(text);
    if (!read_xml_parts(text, reading, parts)) return "no document";
    return parts.written;
}

// XML read anywhere in a text takes what a document reading refuses, and gives its parts in order
// as a document reading gives a document's.
TEST(SyntaxEntries, XmlIsReadWhereverItStands) {
    const struct {
        const char* what;
        std::string text;
        std::string document;  // its parts read as a document
        std::string anywhere;  // read anywhere
    } cases[] = {
        {"a document: references decoded, CDATA as it stands, comments left out",
         "<a x='1&amp;2'>\n <b>P&amp;ss<![CDATA[<w>]]><!-- c --></b><c/></a>",
         "<a x=[1&2]><b>[P&ss<w>]{P&amp;ss<![CDATA[<w>}</b><c/></a>",
         "<a x=[1&2]><b>[P&ss<w>]{P&amp;ss<![CDATA[<w>}<w></w?></b><c/></a>"},
        {"prose around two roots", "Settings: <a>1</a> and <b>2</b>.", "no document",
         "<a>[1]{1}</a><b>[2]{2}</b>"},
        {"an end tag that closes nothing, elements never closed", "<a><b>x</c>y</b><d>z",
         "no document", "<a><b>[x]{x}[y]{y}</b><d>[z]{z}</d?></a?>"},
        {"an end tag closes the elements open inside its own", "<a><b>x</a>", "no document",
         "<a><b>[x]{x}</b?></a>"},
        {"a stray \"<\", a tag cut short by one, a tag gone wrong that still ends",
         "<a>1 < 2 <b c=\"<d>x</d><e f=1 g='h'>y</e></a>", "no document",
         "<a>[1 ]{1}[< 2 ]{< 2}<b/>[c=\"]{c=\"}<d>[x]{x}</d><e>[y]{y}</e></a>"},
        {"a comment's elements, read after the run it stands in",
         "<a>x<!-- <password>s3</password> --></a>", "<a>[x]{x}</a>",
         "<a>[x]{x}<password>[s3]{s3}</password></a>"},
        {"a CDATA section never closed holds the rest", "<a><![CDATA[ s3 <b>", "no document",
         "<a>[ s3 <b>]{s3 <b>}<b></b?></a?>"},
        {"white space and comments alone are no text", "<a> <!-- c --> </a>", "<a></a>", "<a></a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parts_written(c.text, XmlReading::document), c.document);
        EXPECT_EQ(parts_written(c.text, XmlReading::anywhere), c.anywhere);
    }
}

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
        repeated("<!--<a>", kSize),
        repeated("<!--<a>-->", kSize),
        repeated("<a><![CDATA[", kSize),
        repeated("<a>", kSize / 2) + repeated("</b>", kSize / 2),
        repeated("<a></b>", kSize),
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
        PartsWritten parts(text);
        read_xml_parts(text, XmlReading::anywhere, parts);
        // Well under a second each; ample for a sanitized build on a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

}  // namespace
}  // namespace zolm::features::syntax
