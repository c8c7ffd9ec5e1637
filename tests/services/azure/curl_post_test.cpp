#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "../../support/command_line_probe.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/loopback_server.hpp"
#include "services/azure/curl_post.hpp"

namespace zolm::azure {
namespace {

using testing::FakeAz;
using testing::LoopbackServer;
using testing::rules;
using Argv = std::vector<std::string>;

// A proxy from the environment would take the loopback requests elsewhere.
class CurlPost : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
    }
};

const Argv kPostArgv = {
    "-q", "-s",         "-w", "\n%{http_code}", "-X", "POST",     "--data-binary",
    "@-", "--max-time", "60", "--globoff",      "-K", "/dev/fd/3"};

TEST_F(CurlPost, PostsTheBodyUnchangedAndReadsTheAnswer) {
    LoopbackServer server;
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        CurlResponse expected;
    };
    std::vector<Case> cases = {
        {"JSON body", "/status/200", R"({"order":1})", {200, R"({"order":1})", 0, 0, 11}},
        {"a body starting with @ is text, not a file",
         "/status/200",
         "@/etc/hostname",
         {200, "@/etc/hostname", 0, 0, 14}},
        {"trailing line feeds of the body stay", "/status/201", "x\n\n", {201, "x\n\n", 0, 0, 3}},
        {"leading white space goes with the trim", "/status/200", "  \n{}", {200, "{}", 0, 0, 5}},
        {"several lines split only at the last",
         "/status/500",
         "a\nb\r\nc",
         {500, "a\nb\r\nc", 0, 0, 6}},
        {"empty answer: the status alone", "/status/202", "", {202, ""}},
        {"no globbing of brackets and braces",
         "/status/200?pick={a,b}&n=[1-3]",
         "g",
         {200, "g", 0, 0, 1}},
    };
    // Larger than a pipe holds, so standard input is written while the output is read.
    // The answer, its echo, is read up to its limit and the rest counted.
    const std::string large = "[\"" + std::string(300'000, 'x') + "\"]";
    cases.push_back(
        {"a large body",
         "/status/200",
         large,
         {200, large.substr(0, kCurlBodyLimit), large.size() - kCurlBodyLimit, 0, large.size()}});
    std::size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto response = post_json_with_curl(server.url(c.path), c.body);
        ASSERT_TRUE(response.ok()) << response.error();
        EXPECT_EQ(response.value(), c.expected);
        const auto seen = server.seen();
        ASSERT_EQ(seen.size(), ++requests) << "one request per post";
        EXPECT_EQ(seen.back().method, "POST");
        EXPECT_EQ(seen.back().content_type, "application/json");
        EXPECT_EQ(seen.back().body, c.body);
    }
}

// curl's exit code stays in the answer whenever curl failed: with status 0 it says why no answer
// came (no error of the run), and after the status why the body that came is only part of it, so
// that no caller takes it for a whole answer.
TEST_F(CurlPost, CurlsExitCodeSaysWhyNoAnswerOrOnlyPartOfOneCame) {
    LoopbackServer server;
    const std::string nothing_listening =
        "http://127.0.0.1:" + std::to_string(testing::free_loopback_port());
    const struct {
        const char* what;
        std::string url;
        std::chrono::seconds limit;
        std::uint16_t status;
        int transfer_error;
        std::size_t least_bytes;
        std::size_t most_bytes;
    } cases[] = {
        // A port without a listener: the connection is refused.
        {"nothing listening", nothing_listening + "/cut/5000/5000", kCurlTimeLimit, 0, 7, 0, 0},
        {"no answer within the time limit", server.url("/slow/2500"), std::chrono::seconds(1), 0,
         28, 0, 0},
        {"closed after 40,001 of 100,000 bytes", server.url("/cut/100000/40001"), kCurlTimeLimit,
         200, 18, 40001, 40001},
        {"dripped past the time limit", server.url("/drip/1000/120"), std::chrono::seconds(2), 200,
         28, 120, 999},
        {"a whole answer", server.url("/cut/5000/5000"), kCurlTimeLimit, 200, 0, 5000, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CurlRequest request;
        request.method = "GET";
        request.url = c.url;
        request.time_limit = c.limit;
        auto response = send_with_curl(request);
        ASSERT_TRUE(response.ok()) << response.error();
        EXPECT_EQ(response.value().status, c.status);
        EXPECT_EQ(response.value().transfer_error, c.transfer_error);
        EXPECT_EQ(response.value().is_partial(), c.status != 0 && c.transfer_error != 0);
        const auto& body = response.value().body;
        EXPECT_GE(body.size(), c.least_bytes);
        EXPECT_LE(body.size(), c.most_bytes);
        EXPECT_EQ(body.find_first_not_of('x'), std::string::npos);
    }
}

TEST_F(CurlPost, ExactArgumentsAndRefusals) {
    // The fake tool answers as curl too, so the log shows exactly what ran. Like curl it first
    // reads the body from its standard input, which the fake itself never does.
    FakeAz fake(rules({{{"prefix", {"-q", "-s"}}, {"stdout", "{\"ok\":true}\n200"}}}));
    // It keeps the configuration it was given, which curl reads from the inherited pipe.
    const auto fake_curl = fake.dir() / "bin" / "curl";
    const auto config = fake.dir() / "config";
    testing::write_file(fake_curl, "#!/bin/sh\ncat >/dev/null\ncat /dev/fd/3 > '" +
                                       config.string() + "'\nexec '" + ZOLM_FAKE_AZ_PATH +
                                       "' \"$@\"\n");
    std::filesystem::permissions(fake_curl, std::filesystem::perms::owner_all);

    const std::string trigger =
        "https://prod-1.westeurope.logic.azure.com/workflows/x/triggers/"
        "manual/paths/invoke?api-version=2016-10-01&sp=%2Ftriggers&sig=abc";
    auto response = post_json_with_curl(trigger, "{\"a\":1}");
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value(), (CurlResponse{200, "{\"ok\":true}", 0, 0, 11}));
    EXPECT_EQ(fake.argvs(), std::vector<Argv>{kPostArgv});
    EXPECT_EQ(testing::read_file(config),
              "header = \"Content-Type: application/json\"\nurl = \"" + trigger + "\"\n");

    const std::string refused_url =
        "Refused to send: only http:// and https:// addresses can be requested.";
    const struct {
        const char* what;
        CurlRequest request;
        std::string error;
    } refusals[] = {
        {"a file", {"POST", "file:///etc/passwd", {}, "{}"}, refused_url},
        {"another scheme", {"POST", "ftp://127.0.0.1/x", {}, "{}"}, refused_url},
        {"no scheme", {"POST", "127.0.0.1/x", {}, "{}"}, refused_url},
        {"an option", {"POST", "-o/tmp/x", {}, "{}"}, refused_url},
        {"empty", {"POST", "", {}, "{}"}, refused_url},
        {"a line break", {"POST", "https://h/x\nhttps://other/", {}, "{}"}, refused_url},
        {"a header read from a file",
         {"POST", "https://h/", {{"@/etc/passwd", "x"}}, std::nullopt},
         "Refused to send: header 1: a name is one word of letters, digits and "
         "!#$%&'*+-.^_`|~."},
        {"a header line as a name",
         {"POST", "https://h/", {{"Accept", "*/*"}, {"X-Key: k3y-SECRET", ""}}, std::nullopt},
         "Refused to send: header 2: a name may not hold ':' or a blank."},
        {"a header that adds another",
         {"POST", "https://h/", {{"X-Test", "a\r\nHost: evil"}}, std::nullopt},
         "Refused to send: header 1: its value holds a line break."},
        {"a method with a blank",
         {"PO ST", "https://h/", {}, std::nullopt},
         "Refused to send: the method is not one word of letters, digits and !#$%&'*+-.^_`|~."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        auto result = send_with_curl(r.request);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), r.error);
    }
    EXPECT_EQ(fake.argvs().size(), 1u) << "a refused request never starts curl";

    // Any other request: headers in order, an empty value given as "Name: " (which curl does not
    // send), quotes, backslashes and tabs escaped for the configuration, no body no stdin flag.
    auto plain =
        curl_invocation({"GET",
                         "HTTPS://h/a?q=\"x\"",
                         {{"Accept", "text/plain"}, {"X-Empty", ""}, {"X-Odd", "a\"b\\c\td"}},
                         std::nullopt});
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain.value(), (CurlInvocation{{"-q", "-s", "-w", "\n%{http_code}", "-X", "GET",
                                              "--max-time", "60", "--globoff", "-K", "/dev/fd/3"},
                                             "header = \"Accept: text/plain\"\n"
                                             "header = \"X-Empty: \"\n"
                                             "header = \"X-Odd: a\\\"b\\\\c\\td\"\n"
                                             "url = \"HTTPS://h/a?q=\\\"x\\\"\"\n"}));
}

// Keys travel in headers and in the address's query: neither may show on curl's command line,
// which any local user can read while it runs, and both must still reach the server as given.
TEST_F(CurlPost, KeysNeverShowOnTheCommandLine) {
    LoopbackServer server;
    CurlRequest request;
    // The server holds its answer until the probe has seen curl run, however slow the machine.
    request.url = server.url("/held/200?api-version=1&code=FUNCTION-KEY-1&sig=SIGNATURE-2");
    request.headers = {{"x-functions-key", "FUNCTION-KEY-3"},
                       {"Ocp-Apim-Subscription-Key", "SUBSCRIPTION-KEY-4"},
                       {"X-Quoted", "a\"b\\c\td"}};
    request.body = "{}";
    testing::CommandLineProbe probe;
    std::thread release_once_seen([&] {
        probe.wait_until_seen([](const std::string& line) { return line.starts_with("curl "); },
                              std::chrono::seconds(30));
        server.release();
    });
    auto response = send_with_curl(request);
    release_once_seen.join();
    probe.stop();
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response.value(), (CurlResponse{200, "{}", 0, 0, 2}));

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/held/200?api-version=1&code=FUNCTION-KEY-1&sig=SIGNATURE-2");
    const auto header = [&](const std::string& name) {
        for (const auto& [n, v] : seen[0].headers) {
            if (n == name) return v;
        }
        return std::string("(none)");
    };
    EXPECT_EQ(header("x-functions-key"), "FUNCTION-KEY-3");
    EXPECT_EQ(header("Ocp-Apim-Subscription-Key"), "SUBSCRIPTION-KEY-4");
    EXPECT_EQ(header("X-Quoted"), "a\"b\\c\td");

    bool saw_curl = false;
    for (const auto& line : probe.seen()) {
        saw_curl = saw_curl || line.starts_with("curl ");
        for (const char* secret : {"FUNCTION-KEY", "SIGNATURE", "SUBSCRIPTION-KEY"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_TRUE(saw_curl) << "the probe never saw curl run";
}

TEST_F(CurlPost, CurlMissing) {
    testing::TempDir empty;
    const std::string saved = std::getenv("PATH");
    ::setenv("PATH", empty.path().c_str(), 1);
    auto response = post_json_with_curl("http://127.0.0.1:1/", "{}");
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_FALSE(response.ok());
    EXPECT_TRUE(response.error().starts_with("curl failed: ")) << response.error();
    EXPECT_GT(response.error().size(), std::string("curl failed: ").size());
}

TEST(CurlOutput, BodyAndStatusLine) {
    // `received` counts the body's bytes as they came, before decoding and trimming; `raw_body`
    // keeps those bytes where they are no UTF-8.
    std::string ten_replacements;
    for (int i = 0; i < 10; ++i)
        ten_replacements += "\xEF\xBF\xBD";  // U+FFFD for each byte that is no UTF-8
    const struct {
        std::string output;
        CurlResponse expected;
    } cases[] = {
        {"{\"a\":1}\n200", {200, "{\"a\":1}", 0, 0, 7}},
        {"\n\n204", {204, "", 0, 0, 1}},
        {"204", {204, ""}},
        {"000", {0, ""}},
        {"\n000", {0, ""}},
        {"", {0, ""}},
        {"  body line 1\nline 2\n\n404\n", {404, "body line 1\nline 2\n", 0, 0, 21}},
        {"Proxy said no\nProxy Error", {0, "Proxy said no", 0, 0, 13}},
        {"x\n+201", {201, "x", 0, 0, 1}},
        {"x\n+", {0, "x", 0, 0, 1}},
        {"x\n-1", {0, "x", 0, 0, 1}},
        {"x\n65535", {65535, "x", 0, 0, 1}},
        {"x\n65536", {0, "x", 0, 0, 1}},
        {"x\n99999999999999999999", {0, "x", 0, 0, 1}},
        {"x\n00200", {200, "x", 0, 0, 1}},
        {"x\n2 0", {0, "x", 0, 0, 1}},
        {"caf\xC3\xA9 \xFF\n200", {200, "caf\xC3\xA9 \xEF\xBF\xBD", 0, 0, 7, "caf\xC3\xA9 \xFF"}},
        {std::string(10, '\xFF') + "   \n200",
         {200, ten_replacements + "   ", 0, 0, 13, std::string(10, '\xFF') + "   "}},
        {std::string(40, ' ') + "\n200", {200, "", 0, 0, 40}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_curl_output(c.output), c.expected) << c.output;
    }
}

}  // namespace
}  // namespace zolm::azure
