/*
 * Sends requests through HttpClient to servers the tests start themselves and checks both what
 * arrives there and what comes back. EchoServer speaks plain HTTP on its own thread and keeps a
 * copy of each request under a lock, so a test can send first and then look up what was received.
 * The ServiceBusServer fake covers what needs TLS: certificate checks, time limits and a closed
 * port. A result converts to true for an answer of whatever status, and to false with an error
 * text when the request was refused or no usable answer came, so tests check it before reading
 * either side.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "../fakes/service_bus_server.hpp"
#include "services/http_client.hpp"

namespace zolm::services {
namespace {

// A plain HTTP server on 127.0.0.1 that records each request and answers as told.
class EchoServer {
  public:
    struct Seen {
        std::string method;
        std::string body;
        httplib::Headers headers;
    };

    // Binding comes before the thread starts, so port_ is set by the time url() can be called. The
    // thread starts in the constructor's body, when the mutex and the list its handler uses
    // already exist.
    EchoServer() {
        const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The handler runs on the server's threads while the test reads the list from its
                // own, hence the lock. The request is recorded before the answer is filled in, so
                // once send() has returned an answer, seen() holds its request.
                std::lock_guard lock(mutex_);
                seen_.push_back({req.method, req.body, req.headers});
            }
            if (req.target == "/redirect") {
                // The target is another port than this server's, so a client that followed it
                // would not come back with the 302.
                res.status = 302;
                res.set_header("Location", "http://127.0.0.1:1/elsewhere");
            } else if (req.target == "/big") {
                res.set_content(std::string(100, 'x'), "text/plain");
            } else {
                res.status = 418;
                // The blanks around the value are there for the client to strip; the test expects
                // the bare "forty-two".
                res.set_header("X-Answer", "  forty-two ");
                res.set_content("short and stout", "text/plain");
            }
        };
        server_.Get(".*", handler).Post(".*", handler).Put(".*", handler);
        server_.Delete(".*", handler).Patch(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server accepts requests, for at most about a second (200 times 5 ms).
        for (int i = 0; i < 200 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~EchoServer() {
        // Stopping makes the listen call return, which lets the join finish. The join cannot be
        // left out: destroying a std::thread that is still joinable ends the program.
        server_.stop();
        thread_.join();
    }

    std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    // Returns a copy made under the lock, so the caller can go through it while the server keeps
    // recording.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

TEST(HttpClient, RefusesRequestsItMustNotSend) {
    HttpClient client;
    const std::pair<HttpRequest, std::string> cases[] = {
        {{"GET", "ftp://127.0.0.1/x"}, "only http and https addresses are accepted"},
        {{"GET", "file:///etc/passwd"}, "only http and https addresses are accepted"},
        {{"GET", "127.0.0.1/x"}, "only http and https addresses are accepted"},
        {{"GE T", "https://127.0.0.1/"}, "invalid request method"},
        {{"GET", "https://127.0.0.1/", {{"X Bad", "v"}}}, "invalid header name"},
        // A value with a line break would smuggle a header in; the value itself is not repeated.
        {{"GET", "https://127.0.0.1/", {{"Authorization", "secret\r\nX-Injected: 1"}}},
         "header Authorization holds a line break or NUL"},
    };
    // No server runs in this test, so the exact texts show that each request was turned down by a
    // check and not by a failed connection. The full comparison also proves that the rejected
    // header value is missing from the message.
    for (const auto& [request, text] : cases) {
        const auto response = client.send(request);
        ASSERT_FALSE(response) << request.url;
        EXPECT_EQ(response.error(), text);
    }
}

TEST(HttpClient, SendsMethodsBodiesAndHeadersAsGiven) {
    EchoServer server;
    HttpClient client(HttpOptions{"", std::chrono::seconds(5), std::chrono::seconds(5)});
    struct Case {
        HttpRequest request;
        std::string content_length;  // "" when none may be sent
        std::string content_type;
    };
    // A body length is announced for POST, PUT and PATCH, as "0" when the body is empty, but not
    // for GET and DELETE without a body. The empty content type in the plain POST row means the
    // client may not add one of its own.
    const Case cases[] = {
        {{"GET", server.url("/a")}, "", ""},
        {{"POST", server.url("/a"), {}, ""}, "0", ""},
        {{"POST", server.url("/a"), {{"Content-Type", "application/json"}}, std::string(5000, 'b')},
         "5000",
         "application/json"},
        {{"PUT", server.url("/a")}, "0", ""},
        {{"DELETE", server.url("/a")}, "", ""},
        {{"PATCH", server.url("/a"), {}, "p"}, "1", ""},
    };
    for (const auto& c : cases) {
        const auto response = client.send(c.request);
        ASSERT_TRUE(response) << response.error();
        // Any answer is a response, whatever its status.
        EXPECT_EQ(response->status, 418);
        EXPECT_EQ(response->body, "short and stout");
        // The lower-case name finds the header sent as X-Answer, so the lookup ignores case.
        EXPECT_EQ(response->header("x-answer"), "forty-two");
        EXPECT_EQ(response->header("X-Missing"), std::nullopt);

        // The element is copied out of the temporary list; a reference to it would dangle after
        // this line.
        const auto seen = server.seen().back();
        EXPECT_EQ(seen.method, c.request.method);
        EXPECT_EQ(seen.body, c.request.body);
        // A header that was not sent reads as "", which is how the table writes "none".
        const auto header = [&seen](const char* name) {
            const auto it = seen.headers.find(name);
            return it == seen.headers.end() ? std::string() : it->second;
        };
        EXPECT_EQ(header("Content-Length"), c.content_length) << c.request.method;
        EXPECT_EQ(header("Content-Type"), c.content_type) << c.request.method;
        // Some HTTP clients announce larger bodies with an Expect header and wait for a go-ahead;
        // the 5000-byte POST would bring that out.
        EXPECT_EQ(header("Expect"), "");
    }
}

TEST(HttpClient, NeverFollowsARedirectAndBoundsTheBody) {
    EchoServer server;
    HttpOptions options;
    options.max_body_bytes = 10;
    HttpClient client(options);

    // The Authorization header is what a followed redirect could carry to another address. The 302
    // shows it was not followed, and the single recorded request that nothing was sent twice.
    const auto redirected = client.send({"GET", server.url("/redirect"), {{"Authorization", "t"}}});
    ASSERT_TRUE(redirected);
    EXPECT_EQ(redirected->status, 302);
    EXPECT_EQ(server.seen().size(), 1u);

    // The answer has 100 bytes against a limit of 10. The result is an error, not a body cut to
    // the limit.
    const auto big = client.send({"GET", server.url("/big")});
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error(), "response body larger than 10 bytes");
}

TEST(HttpClient, StatusTexts) {
    const std::pair<int, std::string_view> cases[] = {
        {200, "200 OK"},
        {201, "201 Created"},
        {204, "204 No Content"},
        {401, "401 Unauthorized"},
        {404, "404 Not Found"},
        {429, "429 Too Many Requests"},
        {500, "500 Internal Server Error"},
        {599, "599 <unknown status code>"},
        {0, "0 <unknown status code>"},
    };
    // A code without a known name still gives a text with its number, even 0, which is no HTTP
    // status.
    for (const auto& [status, text] : cases)
        EXPECT_EQ(http_status_text(status), text);
}

TEST(HttpClient, VerifiesTheServerCertificate) {
    testing::ServiceBusServer server;
    const std::string url = "https://" + server.host() + "/q/messages/head";

    // Trusted through the extra certificate file: an answer (a refusal for want of a token).
    HttpClient trusting(server.client_options());
    // A 401 is enough here: it can only arrive once the TLS handshake has succeeded.
    const auto answered = trusting.send({"DELETE", url});
    ASSERT_TRUE(answered) << answered.error();
    EXPECT_EQ(answered->status, 401);

    // The system's trust store knows nothing of it, and a name it was not made for fails too.
    HttpOptions system;
    system.total_timeout = std::chrono::seconds(5);
    const auto untrusted = HttpClient(system).send({"DELETE", url});
    ASSERT_FALSE(untrusted);
    EXPECT_NE(untrusted.error().find("certificate"), std::string::npos) << untrusted.error();

    // The substring keeps its colon, so it can be put straight after "localhost". Trust is set up
    // as for the first client, leaving the host name as what the certificate does not match.
    const auto port = server.host().substr(server.host().find(':'));
    const auto wrong_name =
        HttpClient(server.client_options()).send({"DELETE", "https://localhost" + port + "/q"});
    ASSERT_FALSE(wrong_name);
}

TEST(HttpClient, TimeOutsEndTheRequest) {
    testing::ServiceBusServer server;
    // With this fault set the request gets no answer in time, so the client's own 250 ms limit has
    // to end it.
    server.set_fault({0, "", true});
    const auto started = std::chrono::steady_clock::now();
    const auto stalled = HttpClient(server.client_options(std::chrono::milliseconds(250)))
                             .send({"POST",
                                    "https://" + server.host() + "/q/messages",
                                    {{"Authorization", "SharedAccessSignature sig=secret"}},
                                    "body"});
    // At the limit given, not at the stand-in's default one (10 s).
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(9));
    ASSERT_FALSE(stalled);
    EXPECT_NE(stalled.error().find("timed out"), std::string::npos) << stalled.error();
    // The failed request carried a signature in its Authorization header; the error text may be
    // shown or logged, so it must not repeat it.
    EXPECT_EQ(stalled.error().find("secret"), std::string::npos);

    // Nothing listens on the port of a server that has gone.
    std::string gone;
    {
        // The server lives only for this block. Its address is copied out first, and the port is
        // closed when the block ends.
        testing::ServiceBusServer closed;
        gone = "https://" + closed.host() + "/";
    }
    const auto refused = HttpClient(server.client_options()).send({"GET", gone});
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
}

}  // namespace
}  // namespace zolm::services
