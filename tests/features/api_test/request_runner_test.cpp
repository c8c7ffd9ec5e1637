// The tester's requests through the real curl against a loopback server: every method, headers
// and body as sent, answers of any status, no answer in time, a body that starts with "@" and
// addresses curl must never read as something else.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "../../support/loopback_server.hpp"
#include "base/text.hpp"
#include "features/api_test/api_test_tasks.hpp"

namespace zolm::features {
namespace {

using testing::LoopbackServer;

class RequestRunner : public ::testing::Test {
  protected:
    LoopbackServer server_;
};

// Header names compare without letter case, as in HTTP.
std::string header(const testing::SeenRequest& seen, const std::string& name) {
    for (const auto& [n, v] : seen.headers) {
        if (ascii_lower(n) == ascii_lower(name)) return v;
    }
    return "<none>";
}

TEST_F(RequestRunner, EachMethodWithItsHeadersAndBody) {
    const struct {
        const char* what;
        records::SavedRequest request;
        std::string sent_method;
        std::string sent_body;
        std::string content_type;
        azure::CurlResponse answer;
    } cases[] = {
        {"GET sends no body",
         {"get", server_.url("/status/200"), {{"Accept", "a/b"}}, "{}"},
         "GET",
         "",
         "<none>",
         {200, ""}},
        {"POST with JSON",
         {" post ", server_.url("/status/201"), {}, R"({"a":1})"},
         "POST",
         R"({"a":1})",
         "application/json",
         {201, R"({"a":1})", 0, 0, 7}},
        {"PUT with its own content type",
         {"PUT", server_.url("/status/200"), {{" content-TYPE ", "text/plain"}}, "plain words"},
         "PUT",
         "plain words",
         "text/plain",
         {200, "plain words", 0, 0, 11}},
        {"PATCH",
         {"PATCH", server_.url("/status/204"), {}, "{}"},
         "PATCH",
         "{}",
         "application/json",
         {204, ""}},
        {"DELETE without body",
         {"DELETE", server_.url("/status/200"), {}, "  "},
         "DELETE",
         "",
         "<none>",
         {200, ""}},
        {"a non-2xx answer is an answer",
         {"POST", server_.url("/status/503"), {}, "down"},
         "POST",
         "down",
         "application/json",
         {503, "down", 0, 0, 4}},
        {"a body that starts with @ is text, never a file",
         {"POST", server_.url("/status/200"), {}, "@/etc/passwd"},
         "POST",
         "@/etc/passwd",
         "application/json",
         {200, "@/etc/passwd", 0, 0, 12}},
    };
    std::size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto outcome = send_curl_request(c.request);
        ASSERT_TRUE(outcome.ok()) << outcome.error();
        EXPECT_EQ(outcome.value(), c.answer);
        const auto seen = server_.seen();
        ASSERT_EQ(seen.size(), ++count);
        EXPECT_EQ(seen.back().method, c.sent_method);
        EXPECT_EQ(seen.back().body, c.sent_body);
        EXPECT_EQ(header(seen.back(), "Content-Type"), c.content_type);
    }
    // Headers arrive with trimmed names and values as typed; a blank-named pair is not sent, nor
    // is a header whose value is empty or blank (as curl -H "Name: " does), and an empty
    // Accept leaves out curl's own.
    auto outcome = send_curl_request(
        {"GET",
         server_.url("/status/200"),
         {{" X-One ", "v 1"}, {"  ", "lost"}, {"X-Empty", ""}, {"X-Blank", "   "}, {"Accept", ""}},
         ""});
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    const auto seen = server_.seen().back();
    EXPECT_EQ(header(seen, "X-One"), "v 1");
    for (const char* absent : {"X-Empty", "X-Blank", "Accept"})
        EXPECT_EQ(header(seen, absent), "<none>") << absent;
    for (const auto& [name, value] : seen.headers)
        EXPECT_NE(value, "lost") << name;
}

// An answer beyond the read limit: its first bytes, the status all the same, and how many bytes
// were left out.
TEST_F(RequestRunner, AnAnswerBeyondTheLimitIsCut) {
    const std::string body = "[" + std::string(3 * azure::kCurlBodyLimit, '1') + "]";
    auto outcome = send_curl_request({"POST", server_.url("/status/500"), {}, body});
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value().status, 500);
    EXPECT_TRUE(outcome.value().body == body.substr(0, azure::kCurlBodyLimit));
    EXPECT_EQ(outcome.value().body_cut, body.size() - azure::kCurlBodyLimit);
}

// No answer in time: status 0 with curl's exit code for the time limit.
TEST_F(RequestRunner, NoAnswerWithinTheLimitIsStatusZeroWithTheReason) {
    const auto started = std::chrono::steady_clock::now();
    auto outcome =
        send_curl_request({"GET", server_.url("/slow/5000"), {}, ""}, std::chrono::seconds(1));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value(), (azure::CurlResponse{0, "", 0, 28}));
    EXPECT_LT(took, std::chrono::seconds(4));
}

// The limit passing after the status came is no "no answer": the status, the bytes that came and
// curl's exit code.
TEST_F(RequestRunner, AnAnswerDrippingPastTheLimitIsPartial) {
    auto outcome =
        send_curl_request({"GET", server_.url("/drip/1000/120"), {}, ""}, std::chrono::seconds(2));
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value().status, 200);
    EXPECT_EQ(outcome.value().transfer_error, 28);
    EXPECT_GE(outcome.value().body.size(), 120u);
    EXPECT_LT(outcome.value().body.size(), 1000u);
}

TEST_F(RequestRunner, RefusedBeforeCurlStarts) {
    const struct {
        const char* what;
        std::string url;
        std::string method;
        std::string error;
    } cases[] = {
        {"blank", "   ", "GET", "URL is empty"},
        {"an option", "-o/tmp/zolm-owned", "GET",
         "Refused to send: only http:// and https:// addresses can be requested."},
        {"an option after blanks", "  --config=/etc/passwd", "GET",
         "Refused to send: only http:// and https:// addresses can be requested."},
        {"a file", "file:///etc/passwd", "GET",
         "Refused to send: only http:// and https:// addresses can be requested."},
        {"a method with a blank inside", server_.url("/status/200"), "GE T",
         "Refused to send: the method is not one word of letters, digits and !#$%&'*+-.^_`|~."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto outcome = send_curl_request({c.method, c.url, {}, ""});
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error(), c.error);
    }
    EXPECT_TRUE(server_.seen().empty());
}

TEST_F(RequestRunner, NoConnectionIsStatusZeroWithTheReason) {
    // Connection refused: curl says nothing (-s), its exit code says why.
    auto outcome = send_curl_request(
        {"GET", "http://127.0.0.1:" + std::to_string(testing::free_loopback_port()) + "/", {}, ""});
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value(), (azure::CurlResponse{0, "", 0, 7}));
}

}  // namespace
}  // namespace zolm::features
