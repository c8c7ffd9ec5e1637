// Filling message templates: placeholders and filters in one text, strings and member names of a
// JSON body, the variables of a file name, and the identifier and time values.

#include "features/chain_detail/message_template_render.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include <fmt/format.h>

namespace zolm::features {
namespace {

// The order of the pairs matters, because a lookup takes the first pair with the wanted name and
// the second "kind" is there to be passed over. The digit counts matter too: "day" has 8 digits,
// "stamp" has 14 among its separators and "month" has only 6, which the error cases rely on.
const TemplateVariables kVars = {
    {"filename", "a.xlsx"},
    {"kind", "A"},
    {"date", "Ünïcode-ß"},
    {"day", "20240115"},
    {"stamp", "2024-01-15 08:30:00"},
    {"month", "2024-01"},
    {"kind", "shadowed"},
};

TEST(RenderTemplate, PlaceholdersAndFilters) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A single brace, or a "}}" with no "{{" before it, is ordinary text and is kept. Upper-casing
    // can lengthen a value, as ß becomes SS. The iso8601 filter looks at digits only: "2024-01-15
    // 08:30:00" reduces to 20240115083000, while the 8 digits of "day" get midnight as their time.
    const Case cases[] = {
        {"", ""},
        {"no placeholders } { }}", "no placeholders } { }}"},
        {"{{filename}}", "a.xlsx"},
        {"{{ filename | upper }}", "A.XLSX"},
        {"{{filename|lower}}", "a.xlsx"},
        {"{{date|upper}}", "ÜNÏCODE-SS"},
        {"{{date | lower}}", "ünïcode-ß"},
        {"{{day|iso8601}}", "2024-01-15T00:00:00.000Z"},
        {"{{stamp|iso8601}}", "2024-01-15T08:30:00.000Z"},
        {"x{{kind}}_id}}y", "xA_id}}y"},  // the first pair of a name wins
        {"{{kind}}{{kind}}", "AA"},
    };
    for (const auto& c : cases) {
        const auto out = render_template(c.text, kVars);
        ASSERT_TRUE(out) << c.text << ": " << out.error();
        EXPECT_EQ(out.value(), c.expected) << c.text;
    }
}

TEST(RenderTemplate, Errors) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The variable is looked up before the filter, so "{{nosuch|nosuch}}" complains about the
    // variable. Everything after the first "|" is one filter name, so filters don't chain and
    // "upper|lower" is unknown as a whole. Names are trimmed before they are quoted in a message,
    // and filter names are case-sensitive. One unclosed "{{" fails the whole text, even after a
    // placeholder that could be filled.
    const Case cases[] = {
        {"name {{filename", "unclosed '{{' in \"name {{filename\""},
        {"{{filename}} then {{", "unclosed '{{' in \"{{filename}} then {{\""},
        {"{{}}", "unknown variable '{{}}'"},
        {"{{ nosuch }}", "unknown variable '{{nosuch}}'"},
        {"{{nosuch|nosuch}}", "unknown variable '{{nosuch}}'"},
        {"{{filename|}}", "unknown filter ''"},
        {"{{filename|upper|lower}}", "unknown filter 'upper|lower'"},
        {"{{filename|Upper}}", "unknown filter 'Upper'"},
        {"{{month|iso8601}}", "iso8601 expects 8 or 14 digits, got '2024-01' (6 digits)"},
        {"{{filename|iso8601}}", "iso8601 expects 8 or 14 digits, got 'a.xlsx' (0 digits)"},
    };
    for (const auto& c : cases) {
        const auto out = render_template(c.text, kVars);
        ASSERT_FALSE(out) << c.text;
        EXPECT_EQ(out.error(), c.error) << c.text;
    }
}

TEST(RenderTemplate, DigitsAreAsciiOnlyAndDatesAreNotChecked) {
    EXPECT_EQ(ascii_digits("a1٢b3 4"), "134");  // an Arabic-Indic two is not a digit here
    // Dropping the underscore leaves 14 digits, which are cut by position into 2024, 13, 99 and
    // 99, 99, 99. Only the count is checked, so month 13 passes through.
    EXPECT_EQ(render_template("{{v|iso8601}}", {{"v", "20241399_999999"}}).value(),
              "2024-13-99T99:99:99.000Z");
}

TEST(RenderJsonTemplate, StringsAndNamesRenderedOtherValuesKept) {
    const auto body = nlohmann::json::parse(R"({
        "{{kind}}_id": "{{filename}}",
        "list": ["{{day}}", 1, 1.50, 1e3, true, null, 18446744073709551615],
        "nested": {"z": "{{ kind | lower }}", "a": {}},
        "quote": "\"{{filename}}\""
    })");
    const auto out = render_json_template(body, kVars);
    ASSERT_TRUE(out) << out.error();
    // Numbers are compared as the JSON library writes them back: 1.50 becomes 1.5 and 1e3 becomes
    // 1000.0, while the largest unsigned 64-bit integer keeps all its digits. Objects are sorted
    // by name, which puts "a" before "z" in "nested".
    EXPECT_EQ(out->dump(),
              R"({"A_id":"a.xlsx","list":["20240115",1,1.5,1000.0,true,null,18446744073709551615],)"
              R"("nested":{"a":{},"z":"a"},"quote":"\"a.xlsx\""})");
}

TEST(RenderJsonTemplate, NamesThatRenderAlikeKeepTheLaterOneAndErrorsStopIt) {
    // Both names render to "same", so the two members of the body compete for one place in the
    // result. The value 2 from "{{y}}" replaces the 1 from "{{x}}".
    const TemplateVariables vars = {{"x", "same"}, {"y", "same"}};
    const auto merged =
        render_json_template(nlohmann::json::parse(R"({"{{x}}": 1, "{{y}}": 2})"), vars);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->dump(), R"({"same":2})");

    // The member's value is a plain number, so this error can only come from rendering the name.
    const auto in_name = render_json_template(nlohmann::json::parse(R"({"{{nope}}": 1})"), vars);
    ASSERT_FALSE(in_name);
    EXPECT_EQ(in_name.error(), "unknown variable '{{nope}}'");
    const auto deep =
        render_json_template(nlohmann::json::parse(R"([[{"a": "{{x|bad}}"}]])"), vars);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), "unknown filter 'bad'");
}

// Builds a template from a pattern and the JSON text of its body. A pattern that doesn't compile
// is reported with EXPECT, since the fatal ASSERT macros work only in functions returning void;
// the caller therefore still gets the template back.
MessageTemplate make(const std::string& pattern, const std::string& body) {
    std::string error;
    MessageTemplate t{"Orders", "orders", compile_template_pattern(pattern, &error),
                      nlohmann::json::parse(body)};
    EXPECT_TRUE(t.match) << error;
    return t;
}

TEST(ApplyMessageTemplate, VariablesFromTheFileNameAndBuiltIns) {
    // The optional "time" group takes no part in matching this file name, which does no harm as
    // long as the body doesn't mention it.
    const auto t = make(R"((?P<prefix>[a-z]+)_(?P<day>\d{8})(?:_(?P<time>\d{6}))?)",
                        R"({"file": "{{filename}}", "prefix": "{{prefix|upper}}",
                            "at": "{{day|iso8601}}", "env": "{{env}}", "blob": "{{blobEndpoint}}",
                            "now": "{{now}}", "id": "{{guid}}"})");
    const auto out = apply_message_template(t, "in/orders_20240115.csv", {"prod", "https://b"});
    ASSERT_TRUE(out) << out.error();
    const auto doc = nlohmann::json::parse(out.value());
    EXPECT_EQ(doc["file"], "in/orders_20240115.csv");  // unanchored: matched inside the name
    EXPECT_EQ(doc["prefix"], "ORDERS");
    EXPECT_EQ(doc["at"], "2024-01-15T00:00:00.000Z");
    EXPECT_EQ(doc["env"], "prod");
    EXPECT_EQ(doc["blob"], "https://b");
    // The time differs on each run, so only its shape is checked. The fraction is optional because
    // a whole second is written without one.
    EXPECT_TRUE(std::regex_match(doc["now"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00)")));
    EXPECT_TRUE(
        std::regex_match(doc["id"].get<std::string>(),
                         std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                    "[0-9a-f]{12}")));
    // Pretty-printed with two spaces, members in name order.
    EXPECT_TRUE(out->starts_with("{\n  \"at\": \"2024-01-15T00:00:00.000Z\",\n  \"blob\""));
}

TEST(ApplyMessageTemplate, Failures) {
    struct Case {
        const char* pattern;
        const char* body;
        const char* file;
        const char* error;
    };
    // In the second case the pattern matches "a.csv" through the "a" alone. The group "date" then
    // takes no part, and it counts as an unknown variable, not as an empty string.
    const Case cases[] = {
        {R"(^(?P<day>\d{8}))", R"("{{day}}")", "x20240115",
         "'x20240115' does not match template 'Orders'"},
        {R"(a(?P<date>\d+)?)", R"({"d": "{{date}}"})", "a.csv", "unknown variable '{{date}}'"},
        {R"(x)", R"({"k": ["{{filename|iso8601}}"]})", "x.csv",
         "iso8601 expects 8 or 14 digits, got 'x.csv' (0 digits)"},
    };
    for (const auto& c : cases) {
        const auto out = apply_message_template(make(c.pattern, c.body), c.file, {});
        ASSERT_FALSE(out) << c.file;
        EXPECT_EQ(out.error(), c.error);
    }
}

TEST(ApplyMessageTemplate, BodiesOfEveryKindAndAGroupHidingABuiltIn) {
    struct Case {
        const char* pattern;
        const char* body;
        const char* expected;
    };
    // In the first case the group captures "orders", which wins over the built-in full name
    // "orders.csv". The body need not be an object: a bare string or null works as well. Empty
    // containers stay on one line, and quotes inside a string are escaped again on output.
    const Case cases[] = {
        {"(?P<filename>[a-z]+)", R"("{{filename}}")", R"("orders")"},
        {"o", R"("{{filename}}")", R"("orders.csv")"},
        {"o", "[]", "[]"},
        {"o", "{}", "{}"},
        {"o", "null", "null"},
        {"o", R"([1, 2.5, false])", "[\n  1,\n  2.5,\n  false\n]"},
        {"o", R"({"a": {"b": "\"{{filename}}\""}})",
         "{\n  \"a\": {\n    \"b\": \"\\\"orders.csv\\\"\"\n  }\n}"},
    };
    for (const auto& c : cases) {
        const auto out = apply_message_template(make(c.pattern, c.body), "orders.csv", {});
        ASSERT_TRUE(out) << c.body << ": " << out.error();
        EXPECT_EQ(out.value(), c.expected) << c.body;
    }
}

TEST(ApplyMessageTemplate, ClassesAreUnicodeAware) {
    struct Case {
        const char* pattern;
        const char* file;
        const char* value;  // of the group v; none: no match
    };
    // Several names are chosen so that ASCII-only classes would give another value. In
    // "a_߀x٣_éé.csv" an ASCII \D+ would start after the first underscore and capture "߀x٣_éé"; as
    // ߀ is a digit, the match has to start at the second one. Likewise é is a word character, so
    // \W+ can't match after the first "x" of "xé-y x--y".
    const Case cases[] = {
        {R"((?P<v>\d+))", "day_٠١٢٣.csv", "٠١٢٣"},  // Arabic-Indic digits
        {R"((?P<v>\w+)\.csv)", "café.csv", "café"},
        {R"((?P<v>\w+)\.csv)", "naïve_Ωmega.csv", "naïve_Ωmega"},
        {R"(_(?P<v>\D+)\.)", "a_߀x٣_éé.csv", "éé"},       // NKo and Arabic-Indic digits
        {R"(^(?P<v>\S+)\s)", "résumé\u3000x", "résumé"},  // ideographic space
        {R"(x(?P<v>\W+)y)", "xé-y x--y", "--"},
        {R"((?P<v>[\d\w-]+)\.)", "ab-٣é.csv", "ab-٣é"},  // inside brackets too
        {R"((?P<v>[^\d]+)٣)", "éé٣x٣", "éé"},
        {R"(\\d(?P<v>x))", "\\dx", "x"},           // an escaped backslash stays
        {R"(\Q\w\E(?P<v>.))", "\\wz", "z"},        // a literal stays
        {R"((?P<v>[[:digit:]]+))", "a٣12", "12"},  // POSIX classes keep their meaning
    };
    for (const auto& c : cases) {
        // A failure raised inside make() doesn't say which case it belongs to, so the trace adds
        // the pattern.
        SCOPED_TRACE(c.pattern);
        const auto out = apply_message_template(make(c.pattern, R"("{{v}}")"), c.file, {});
        ASSERT_TRUE(out) << out.error();
        EXPECT_EQ(out.value(), fmt::format("\"{}\"", c.value));
    }
}

TEST(RenderJsonTemplate, NestingIsBounded) {
    // Built without parsing: the reader would refuse such a document before it got here.
    const auto nested = [](std::size_t depth) {
        // The string is the innermost value, and each round wraps the result so far in a new
        // one-element array. Depth therefore counts the arrays around the string, not the string
        // itself.
        nlohmann::json value = "{{filename}}";
        for (std::size_t i = 0; i < depth; ++i) {
            nlohmann::json outer = nlohmann::json::array();
            outer.push_back(std::move(value));
            value = std::move(outer);
        }
        return value;
    };
    const TemplateVariables vars = {{"filename", "f"}};
    const auto within = render_json_template(nested(512), vars);
    ASSERT_TRUE(within) << within.error();
    const nlohmann::json* leaf = &within.value();
    // Walks down through the single elements to the string, which shows that it was rendered even
    // at the deepest level allowed.
    while (leaf->is_array())
        leaf = &leaf->front();
    EXPECT_EQ(*leaf, "f");
    // 513 is the first depth refused; 20,000 checks that nesting far beyond the limit still ends
    // in the same ordinary error.
    for (const std::size_t depth : {513u, 20'000u}) {
        const auto beyond = render_json_template(nested(depth), vars);
        ASSERT_FALSE(beyond) << depth;
        EXPECT_EQ(beyond.error(), "the body nests deeper than 512 levels");
    }
}

TEST(GeneratedValues, GuidVectorAndTimeFractions) {
    // A fixed seed must keep giving this exact text, so a change in how the bytes are derived
    // shows up here.
    EXPECT_EQ(guid_from_seed(1), "47e4ce4b-896c-4d1d-a3e6-b1f7c713b0c5");
    EXPECT_NE(new_guid(), new_guid());
    struct Case {
        std::int64_t ns;
        const char* text;
    };
    // The fraction is written in groups of three digits, using as few groups as keep the value
    // exact, and is left out when zero. So 120,000,000 ns gives ".120", 120,000 ns gives ".000120"
    // and 7 ns needs all nine digits.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00+00:00"},
        {1'705'307'400'000'000'000, "2024-01-15T08:30:00+00:00"},
        {1'705'307'400'120'000'000, "2024-01-15T08:30:00.120+00:00"},
        {1'705'307'400'000'120'000, "2024-01-15T08:30:00.000120+00:00"},
        {1'705'307'400'000'000'007, "2024-01-15T08:30:00.000000007+00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rfc3339_from_ns(c.ns), c.text);
}

}  // namespace
}  // namespace zolm::features
