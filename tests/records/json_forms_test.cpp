// The two written forms and the reading rules shared by every record.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <limits>

#include "records/activity_log.hpp"
#include "records/chain_health.hpp"
#include "records/chain_records.hpp"
#include "records/function_app.hpp"
#include "records/record_codec.hpp"

namespace zolm::records {
namespace {

// Each value is written, compared as text and read back. A whole number keeps ".0", so it stays
// recognisable as a float, whereas 1e16 needs no point because its exponent already does that.
TEST(JsonForms, FloatsAreShortestRoundTripWithPointOrExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {100.0, "100.0"},   {200.0 / 3.0, "66.66666666666667"},
        {87.5, "87.5"},     {0.0, "0.0"},
        {-2.0, "-2.0"},     {1e16, "1e16"},
        {1.5e-7, "1.5e-7"}, {0.1, "0.1"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_double(out, c.value);
        EXPECT_EQ(out, c.text);
        auto back = read_json<double>(out);
        ASSERT_TRUE(back.ok()) << out;
        // Compared exactly and not within a tolerance: the written digits must be enough to give
        // back the same double, as the 16 digits of 200/3 are.
        EXPECT_EQ(back.value(), c.value);
    }
}

TEST(JsonForms, NonFiniteOptionalFloatIsWrittenNullAndReadsAbsent) {
    for (double v : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        // JSON has no notation for NaN or the infinities, and writing one would make the whole
        // document unreadable. Null keeps it valid, but which of the three values it was is lost
        // on reading.
        ChainHealth health{v, 1, 2, 3};
        const auto text = write_json(health, JsonStyle::Compact);
        EXPECT_EQ(text,
                  R"({"success_rate":null,"dead_letters":1,"stuck_count":2,"failure_streak":3})");
        auto back = read_json<ChainHealth>(text);
        ASSERT_TRUE(back.ok());
        EXPECT_FALSE(back->success_rate.has_value());
    }
}

TEST(JsonForms, TextEscapes) {
    std::string out;
    append_json_string(out, "q\"b\\t\t\x1f\x01\b\f\n\r\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(out, R"("q\"b\\t\t\u001f\u0001\b\f\n\r)"
                   "\xC3\xA9\xF0\x9F\x98\x80\"");
    auto back = read_json<std::string>(out);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), "q\"b\\t\t\x1f\x01\b\f\n\r\xC3\xA9\xF0\x9F\x98\x80");
}

// Pretty output indents by two spaces per level and puts one space after a colon. An empty map or
// list stays on one line as {} or [] in both styles. Other tests compare files byte for byte, so a
// change of layout shows up there too.
TEST(JsonForms, PrettyAndCompactLayouts) {
    HealthSnapshot empty;
    EXPECT_EQ(write_json(empty, JsonStyle::Pretty),
              "{\n  \"health\": {},\n  \"last_checked\": {}\n}");
    EXPECT_EQ(write_json(empty, JsonStyle::Compact), R"({"health":{},"last_checked":{}})");
    EXPECT_EQ(write_json(HistorySnapshot{}, JsonStyle::Pretty), "{\n  \"chains\": {}\n}");

    HistorySnapshot history;
    // The members come out in a fixed order, not sorted by name, and dead_letters may be negative.
    history.chains["A"] = {HealthPoint{7, 100.0, -1, 0, 2}};
    history.chains["B"] = {};
    EXPECT_EQ(write_json(history, JsonStyle::Pretty),
              "{\n"
              "  \"chains\": {\n"
              "    \"A\": [\n"
              "      {\n"
              "        \"ts\": 7,\n"
              "        \"success_rate\": 100.0,\n"
              "        \"dead_letters\": -1,\n"
              "        \"stuck_count\": 0,\n"
              "        \"failure_streak\": 2\n"
              "      }\n"
              "    ],\n"
              "    \"B\": []\n"
              "  }\n"
              "}");

    std::string chains;
    // The stamp is passed beside the list and written as the last member of the chain, although
    // the ChainDetail itself does not carry it. Reading it back takes
    // deserialize_chain_detail_list; the plain ChainDetail reader skips it as an unknown member.
    serialize_chain_detail_list(
        chains, {ChainDetail{"A", {{"A", "", "http:manual"}, {"B", "queue:q1", ""}}, {"q1"}, {}}},
        "0123456789abcdef");
    EXPECT_EQ(
        chains,
        R"([{"label":"A","steps":[{"workflow":"A","link_type":"","trigger_info":"http:manual"},)"
        R"({"workflow":"B","link_type":"queue:q1","trigger_info":""}],"queues":["q1"],)"
        R"("parallel_entries":[],"unlinked_stamp":"0123456789abcdef"}])");
    // An older copy's chain reads with an empty stamp; one of this copy reads as a plain chain.
    const auto read = deserialize_chain_detail_list(chains);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->at(0).unlinked_stamp, "0123456789abcdef");
    EXPECT_TRUE(read_json<std::vector<ChainDetail>>(chains).ok());
    const auto older = deserialize_chain_detail_list(R"([{"label":"A","steps":[],"queues":[],)"
                                                     R"("parallel_entries":[]}])");
    ASSERT_TRUE(older.ok());
    EXPECT_EQ(older->at(0).unlinked_stamp, "");
    std::string none;
    serialize_unlinked_workflow_list(none, {});
    EXPECT_EQ(none, "[]");
}

// Each row: a document, and the failure text it must give (empty: it must read).
struct ReadCase {
    const char* json;
    const char* failure;
};

// Reads each row as a T and compares the outcome with the row's failure text. The array is taken
// by reference so that N, its length, is deduced from the table.
template <class T, std::size_t N>
void expect_cases(const ReadCase (&cases)[N]) {
    for (const auto& c : cases) {
        auto result = read_json<T>(c.json);
        if (*c.failure == '\0') {
            EXPECT_TRUE(result.ok()) << c.json << " -> " << result.error();
        } else {
            // error() is compared next, so a row that read against expectation must stop here.
            // ASSERT leaves only this helper: the remaining rows are skipped, but the calling test
            // goes on.
            ASSERT_FALSE(result.ok()) << c.json;
            EXPECT_EQ(result.error(), c.failure) << c.json;
        }
    }
}

TEST(ReadingRules, StepDetailCases) {
    // An object may give its fields in any order and may hold unknown members, even one unknown
    // name twice. A known field given twice or left out is a failure. The array form goes by
    // position and needs exactly three elements. Null never stands for an empty string.
    const ReadCase cases[] = {
        {R"({"workflow":"a","link_type":"","trigger_info":"t"})", ""},
        {" \t\r\n{\"trigger_info\":\"t\",\"link_type\":\"\",\"workflow\":\"a\"} \r\n\t", ""},
        {R"({"workflow":"a","x":{"deep":[1,{"y":null}]},"link_type":"","trigger_info":"t","x":2})",
         ""},
        {R"(["a","","t"])", ""},
        {R"(["a",""])", "invalid length 2, expected struct StepDetail with 3 elements"},
        {R"(["a","","t","u"])", "invalid length 4, expected struct StepDetail with 3 elements"},
        {R"({"workflow":"a","workflow":"b","link_type":"","trigger_info":"t"})",
         "duplicate field `workflow`"},
        {R"({"workflow":"a","trigger_info":"t"})", "missing field `link_type`"},
        {R"({"workflow":"a","link_type":null,"trigger_info":"t"})",
         "invalid type: null, expected a string"},
        {R"({"workflow":5,"link_type":"","trigger_info":"t"})",
         "invalid type: integer `5`, expected a string"},
        {R"("a")", "invalid type: string \"a\", expected struct StepDetail"},
        {R"(null)", "invalid type: null, expected struct StepDetail"},
    };
    expect_cases<StepDetail>(cases);
}

TEST(ReadingRules, NumbersAreStrict) {
    // The limits are exact: 18446744073709551615 is the largest u64 and reads. 9223372036854775808
    // is one above the largest i64 and is an integer out of range, while 18446744073709551616 no
    // longer fits u64 and is reported as a floating point number. An optional field may be missing
    // from an object, but in an array null has to hold its place.
    const ReadCase cases[] = {
        {R"({"ts":1,"dead_letters":-1,"stuck_count":0,"failure_streak":18446744073709551615})", ""},
        {R"({"ts":1,"success_rate":100,"dead_letters":0,"stuck_count":0,"failure_streak":0})", ""},
        {R"({"ts":1.0,"dead_letters":0,"stuck_count":0,"failure_streak":0})",
         "invalid type: floating point `1.0`, expected u64"},
        {R"({"ts":1e3,"dead_letters":0,"stuck_count":0,"failure_streak":0})",
         "invalid type: floating point `1e3`, expected u64"},
        {R"({"ts":-1,"dead_letters":0,"stuck_count":0,"failure_streak":0})",
         "invalid value: integer `-1`, expected u64"},
        {R"({"ts":1,"dead_letters":9223372036854775808,"stuck_count":0,"failure_streak":0})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"ts":18446744073709551616,"dead_letters":0,"stuck_count":0,"failure_streak":0})",
         "invalid type: floating point `18446744073709551616`, expected u64"},
        {R"({"ts":1,"dead_letters":"3","stuck_count":0,"failure_streak":0})",
         "invalid type: string \"3\", expected i64"},
        {R"({"ts":1,"success_rate":true,"dead_letters":0,"stuck_count":0,"failure_streak":0})",
         "invalid type: boolean `true`, expected f64"},
        {R"([1,null,0,0,0])", ""},
        {R"([1,null,0,0])", "invalid length 4, expected struct HealthPoint with 5 elements"},
    };
    expect_cases<HealthPoint>(cases);
    auto integer_rate = read_json<HealthPoint>(
        R"({"ts":1,"success_rate":100,"dead_letters":0,"stuck_count":0,"failure_streak":0})");
    // The table above shows only that an integer is accepted for a float; this checks that it
    // arrives as the same number.
    EXPECT_EQ(integer_rate->success_rate, 100.0);
}

TEST(ReadingRules, WholeDocumentSyntax) {
    // Failures whose wording is the JSON reader's own: only that they fail matters.
    const char* failing[] = {
        "\xEF\xBB\xBF{\"health\":{}}",  // byte-order mark
        R"({"health":{}} {})",          // a second value
        R"({"health":{}} x)",           // trailing text
        R"({"health":{})",              // cut short
        "",                             // nothing
        "{\"health\":{\"a\":{\"dead_letters\":0,\"stuck_count\":0,\"failure_streak\":-1}}}",
        "{\"health\":{}}\f",  // form feed is no whitespace
        "\"\xC3\x28\"",       // invalid UTF-8
    };
    for (const char* json : failing) {
        EXPECT_FALSE(read_json<HealthSnapshot>(json).ok()) << json;
    }
    // Both members of the snapshot may be absent, so an empty object is a valid document while an
    // empty text is not.
    EXPECT_TRUE(read_json<HealthSnapshot>("{}").ok());
    EXPECT_TRUE(read_json<HealthSnapshot>("{\r\n  \"health\": {}\r\n}\r\n").ok());
}

// The highest resident memory of the process so far, which Linux gives in KiB. It never falls, so
// only the growth between two calls says something.
long peak_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ReadingRules, DeepOrHugeDocumentsAreRefusedWithTheReasonInLittleMemory) {
    // An unknown member nested to the limit is skipped; one level more is refused.
    const std::string at_limit =
        std::string(kMaxJsonDepth - 2, '[') + "{}" + std::string(kMaxJsonDepth - 2, ']');
    // at_limit is 510 brackets and one object, 511 levels, and the object around it makes 512. The
    // next line adds one more bracket and so reaches 513.
    EXPECT_TRUE(read_json<HealthSnapshot>("{\"x\":" + at_limit + "}").ok());
    EXPECT_FALSE(read_json<HealthSnapshot>("{\"x\":[" + at_limit + "]}").ok());
    const std::string deeper = std::string(kMaxJsonDepth + 1, '[');
    // These 513 brackets are never closed, yet the depth is what gets reported: the reader stops
    // at the level that is too deep and does not look for the end first.
    EXPECT_EQ(read_json<HealthSnapshot>(deeper).error(), "nesting deeper than 512 levels");

    // Text in hand: the reader itself needs next to nothing beyond it, valid or not.
    const std::size_t size = 4u << 20;
    std::string brackets(size, '[');
    std::string zeros = "[";
    zeros.reserve(size + 2);
    while (zeros.size() < size)
        zeros += "0,";
    zeros += "0]";
    // One byte above 64 MiB, all blanks, so that the size is the only thing the expected message
    // can be about.
    std::string beyond(kMaxDocumentBytes + 1, ' ');
    // Taken after the three texts are built, because their own memory would otherwise count as the
    // reader's.
    const long before = peak_rss_kib();
    EXPECT_EQ(read_json<HealthSnapshot>(brackets).error(), "nesting deeper than 512 levels");
    // The first element is already of the wrong type, so the reader can give up there without
    // storing the millions that follow.
    EXPECT_EQ(read_json<std::vector<std::string>>(zeros).error(),
              "invalid type: integer `0`, expected a string");
    EXPECT_EQ(read_json<HealthSnapshot>(beyond).error(),
              "a document of 67108865 bytes is beyond the limit of 67108864 bytes");
    // The allowance is 4096 KiB for all three reads together, as much as one of the two 4 MiB
    // texts and far less than the 64 MiB one.
    EXPECT_LT(peak_rss_kib() - before, 4 * 1024);
}

TEST(ReadingRules, MapKeyGivenTwiceKeepsTheLast) {
    // Map keys are data, so a repeated one overwrites: "a" goes from 1 to 3 and two entries
    // remain. A repeated field of a record is refused instead.
    auto snapshot = read_json<HealthSnapshot>(R"({"last_checked":{"a":1,"b":2,"a":3}})");
    ASSERT_TRUE(snapshot.ok());
    EXPECT_EQ(snapshot->last_checked.at("a"), 3u);
    EXPECT_EQ(snapshot->last_checked.size(), 2u);
    EXPECT_TRUE(snapshot->health.empty());
}

TEST(ReadingRules, PairsAndEnums) {
    // functions is a list of pairs and not a map, so the same app name may occur twice and an
    // object is refused. A pair must have exactly two elements. Each row gives a single member,
    // which works because the others may be absent.
    const ReadCase cases[] = {
        {R"({"functions":[["app",[]],["app",[]]]})", ""},
        {R"({"functions":[["app"]]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"functions":[["app",[],[]]]})", "invalid length 3, expected a tuple of size 2"},
        {R"({"functions":{"app":[]}})", "invalid type: map, expected a sequence"},
        {R"({"last_fetched":-5})", "invalid value: integer `-5`, expected u64"},
        {R"({"app_insights_name":null})", ""},
    };
    expect_cases<FunctionsSnapshot>(cases);
    // Variant names are matched with their case, so "info" is not taken for Info, and the message
    // lists the accepted spellings.
    auto lower =
        read_json<ActivityEvent>(R"({"time":"t","level":"info","action":"a","target":""})");
    ASSERT_FALSE(lower.ok());
    EXPECT_EQ(lower.error(),
              "unknown variant `info`, expected one of `Info`, `Ok`, `Warn`, `Error`");
}

}  // namespace
}  // namespace zolm::records
