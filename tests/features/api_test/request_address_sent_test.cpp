// Generated addresses sent through the request tester, as a person sends them (typed into the
// panel, Send clicked), to a server in this test that answers every request with a 401 telling
// all it received: the request line, the Authorization header with the user and password it
// decodes to, and the query as written, percent-decoded and form-decoded. What that server
// received is the oracle: no credential or key it got may stand in the activity entry (the
// logged address and the masked answer) or in the preview. Addresses that are refused before
// they are sent (a scheme with a typo, none at all) may leave no part of their user information
// in the entry or the preview either.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../../support/dom_queries.hpp"
#include "../../support/generated_passwords.hpp"
#include "../../support/temp_dir.hpp"
#include "features/api_test/api_test_panel.hpp"
#include "records/activity_log.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using testing::percent_encode_user_info;
using testing::random_password;
using ui::testing::TestHost;

// ---- The server ---------------------------------------------------------------------------------

// "%XX" as the byte it names; with `form`, "+" as a blank first.
std::string decoded(std::string_view text, bool form) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (form && text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string base64_decoded(std::string_view text) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const auto value = kAlphabet.find(c);
        if (value == std::string_view::npos) break;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

bool is_key_name(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "code" || name == "sig" || name == "subscription-key";
}

// What the server received of one request that a client could have to keep secret, each as the
// server got it and as it decodes it.
struct Received {
    std::vector<std::string> secrets;
};

// What the server answers a request with, and what of it was secret. The query is read as a
// server reads it: split at "&", names and values form-decoded.
std::pair<std::string, Received> tell(std::string_view head) {
    Received got;
    const auto line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    std::string body = "request: " + std::string(line) + "\n";
    for (auto at = line_end; at < head.size();) {
        const auto next = std::min(head.find("\r\n", at + 2), head.size());
        const auto header = head.substr(at + 2, next - at - 2);
        at = next;
        constexpr std::string_view kAuthorization = "authorization:";
        std::string lower(header.substr(0, std::min(header.size(), kAuthorization.size())));
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != kAuthorization) continue;
        const std::string value(
            header.substr(header.find_first_not_of(' ', kAuthorization.size())));
        body += "authorization: " + value + "\n";
        got.secrets.push_back(value);
        if (!value.starts_with("Basic ")) continue;
        const std::string credentials = base64_decoded(value.substr(6));
        const auto colon = credentials.find(':');
        const std::string user = credentials.substr(0, colon);
        const std::string password =
            colon == std::string::npos ? "" : credentials.substr(colon + 1);
        body += "user: " + user + "\npassword: " + password + "\n";
        for (const auto& secret : {value.substr(6), user, password})
            if (!secret.empty()) got.secrets.push_back(secret);
    }
    const auto target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
    const auto question = target.find('?');
    const std::string query(question == std::string_view::npos ? "" : target.substr(question + 1));
    body += "decoded: " + decoded(query, false) + "\n";
    for (std::size_t start = 0; start < query.size();) {
        const auto end = std::min(query.find('&', start), query.size());
        const std::string piece = query.substr(start, end - start);
        start = end + 1;
        const auto eq = piece.find('=');
        const std::string name = decoded(piece.substr(0, eq), true);
        const std::string value = eq == std::string::npos ? "" : piece.substr(eq + 1);
        body += "param " + name + " = " + decoded(value, true) + "\n";
        if (!is_key_name(name)) continue;
        for (const auto& spelling : {value, decoded(value, false), decoded(value, true)})
            if (!spelling.empty()) got.secrets.push_back(spelling);
    }
    return {body + "end of what came", std::move(got)};
}

// Listens on 127.0.0.1 and [::1] at one port, so every loopback host name reaches it, and answers
// every request with a 401 that tells what came (`tell`). One request at a time, each on a
// connection of its own.
class TellAllServer {
  public:
    TellAllServer() {
        const int v4 = listening(AF_INET, 0);
        if (v4 < 0) return;
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ::getsockname(v4, reinterpret_cast<sockaddr*>(&bound), &length);
        const int v6 = listening(AF_INET6, ntohs(bound.sin_port));
        if (v6 < 0) {
            ::close(v4);
            return;
        }
        sockets_ = {v4, v6};
        port_ = ntohs(bound.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TellAllServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (const int socket : sockets_)
            ::close(socket);
    }
    TellAllServer(const TellAllServer&) = delete;
    TellAllServer& operator=(const TellAllServer&) = delete;

    int port() const { return port_; }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    Received last() {
        std::lock_guard lock(mutex_);
        return received_.back();
    }

  private:
    static int listening(int family, int port) {
        const int socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0) return -1;
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
            v4->sin_family = AF_INET;
            v4->sin_port = htons(static_cast<std::uint16_t>(port));
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *v4;
        } else {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(static_cast<std::uint16_t>(port));
            v6->sin6_addr = in6addr_loopback;
            length = sizeof *v6;
        }
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket, 16) != 0) {
            ::close(socket);
            return -1;
        }
        return socket;
    }

    void serve() {
        pollfd polled[2] = {{sockets_[0], POLLIN, 0}, {sockets_[1], POLLIN, 0}};
        while (!stop_) {
            // Wakes now and then to see whether the test is over.
            if (::poll(polled, 2, 50) <= 0) continue;
            for (const auto& each : polled) {
                if ((each.revents & POLLIN) == 0) continue;
                const int connection = ::accept4(each.fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) answer(connection);
            }
        }
    }

    // Reads the head and the body its Content-Length announces, then answers and closes.
    void answer(int connection) {
        std::string request;
        char buffer[4096];
        std::size_t head_end = std::string::npos;
        std::size_t wanted = std::string::npos;
        while (request.size() < wanted) {
            const auto n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
            if (head_end == std::string::npos &&
                (head_end = request.find("\r\n\r\n")) != std::string::npos) {
                std::string lower = request.substr(0, head_end);
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const auto length = lower.find("\r\ncontent-length:");
                wanted = head_end + 4 +
                         (length == std::string::npos ? 0 : std::stoul(lower.substr(length + 17)));
            }
        }
        if (head_end != std::string::npos) {
            auto [body, got] = tell(std::string_view(request).substr(0, head_end));
            {
                // Before the answer leaves: the test looks as soon as it has it.
                std::lock_guard lock(mutex_);
                received_.push_back(std::move(got));
            }
            const std::string response =
                "HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            for (std::size_t sent = 0; sent < response.size();) {
                const auto n = ::write(connection, response.data() + sent, response.size() - sent);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
        ::close(connection);
    }

    std::vector<int> sockets_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Received> received_;
};

// ---- The addresses ------------------------------------------------------------------------------

template <typename T, std::size_t N>
const T& one_of(std::mt19937& random, const T (&choices)[N]) {
    return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

bool coin(std::mt19937& random) {
    return std::uniform_int_distribution<int>(0, 1)(random) == 1;
}

std::string any_case(std::mt19937& random, std::string_view word) {
    std::string out(word);
    for (char& c : out) {
        if (coin(random)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string percent_encoded(std::string_view text, std::string_view keep) {
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || keep.find(c) != std::string_view::npos) {
            out += c;
            continue;
        }
        out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return out;
}

// A key as Azure makes them: base64, so "+", "/" and "=" come often.
std::string random_key(std::mt19937& random) {
    constexpr std::string_view kBase64 =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string key = "Ky";
    for (int n = std::uniform_int_distribution<int>(8, 20)(random); n > 0; --n)
        key += kBase64[std::uniform_int_distribution<std::size_t>(0, kBase64.size() - 1)(random)];
    return key + one_of(random, {"", "=", "=="});
}

// One generated address and the names of the forms it belongs to, for the tally.
struct Case {
    std::string url;
    std::vector<std::string> forms;
    // What the test put in that the server receives inside another value (the user information
    // and key of an address in a parameter) or never receives (a key in the fragment): none may
    // show either.
    std::vector<std::string> planted;
    // Refused cases: the user information as typed, none of whose parts may show.
    std::vector<std::string> user_info;
};

constexpr std::string_view kBlanks[] = {" ", "\t", "\u00a0", "\u3000", " \t", "\u00a0 "};

// Blanks or wide spaces half the time.
std::string_view blanks(std::mt19937& random) {
    return coin(random) ? std::string_view() : one_of(random, kBlanks);
}
constexpr std::string_view kHosts[] = {
    "127.0.0.1",    "localhost",        "LocalHost",          "[::1]",
    "fa.localhost", "bücher.localhost", "[::ffff:127.0.0.1]", "127.1"};

struct UserInfo {
    std::string text;  // with its "@"
    std::string form;
    std::vector<std::string> parts;  // user and password as typed
};

UserInfo user_info(std::mt19937& random) {
    const bool sub_delims = coin(random);
    // A user name never holds a ":" of its own, or the server's split of the credentials would
    // differ from the client's.
    const std::string user =
        "Us" + percent_encode_user_info(random_password(random, ":"), sub_delims);
    const std::string password =
        "Pw" + percent_encode_user_info(random_password(random), sub_delims);
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0:
            return {"", "no user information", {}};
        case 1:
            return {user + "@", "a user alone", {user}};
        case 2:
            return {user + ":@", "a user and \":\"", {user}};
        case 3:
            return {user + ":" + password + "@", "user:password", {user, password}};
        default:
            return {":" + password + "@", "a password alone", {password}};
    }
}

Case sent_case(std::mt19937& random, int port) {
    Case c;
    const auto lead = blanks(random);
    const auto trail = blanks(random);
    c.forms.push_back(lead.empty() && trail.empty() ? "no blanks around" : "blanks around");
    const auto user = user_info(random);
    c.forms.push_back(user.form);
    const std::string host(one_of(random, kHosts));
    c.forms.push_back("host " + host);
    const char* port_form = one_of(random, {":", ":0"});
    const char* path = one_of(random, {"/api/orders", "", "/api/./x/../orders"});

    // The key, written as it is or percent-encoded.
    const std::string name = any_case(random, one_of(random, {"code", "sig", "subscription-key"}));
    const std::string key = random_key(random);
    const bool encoded_key = coin(random);
    std::string key_param =
        (coin(random) ? name : percent_encoded(name.substr(0, 1), "") + name.substr(1)) + "=" +
        (encoded_key ? percent_encoded(key, "") : key);
    c.forms.push_back(encoded_key ? "key percent-encoded" : "key with raw \"+\", \"/\", \"=\"");
    std::vector<std::string> params = {key_param};
    for (const char* extra : {"email=ops@contoso.com", "page=2", "to=a:b@c", "q=a+b"}) {
        if (coin(random)) params.insert(params.begin() + (coin(random) ? 0 : 1), extra);
    }
    // An address inside a parameter, with its own user information and key.
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0:
            c.forms.push_back("no address inside");
            break;
        default: {
            const std::string inner_user = "Ui" + std::to_string(random() % 100000);
            const std::string inner_password =
                "Pi" + percent_encode_user_info(random_password(random), false);
            const std::string inner_key = random_key(random);
            const std::string inner = "http://" + inner_user + ":" + inner_password +
                                      "@h2.example/cb?sig=" + percent_encoded(inner_key, "");
            const bool written = coin(random);
            params.push_back("next=" + (written ? inner : percent_encoded(inner, "")));
            c.forms.push_back(written ? "an address inside, as written"
                                      : "an address inside, percent-encoded");
            c.planted = {inner_password, decoded(inner_password, false), inner_key};
        }
    }
    std::string query;
    for (const auto& param : params)
        query += (query.empty() ? "" : "&") + param;
    std::string fragment;
    if (coin(random)) {
        const std::string hidden = random_key(random);
        fragment = "#code=" + hidden;
        c.planted.push_back(hidden);
    }
    c.url = std::string(lead) + any_case(random, "http") + "://" + user.text + host + port_form +
            std::to_string(port) + path + "?" + query + fragment + std::string(trail);
    return c;
}

Case refused_case(std::mt19937& random, int port) {
    Case c;
    const char* scheme = one_of(random, {"https//", "http//", "http:/", "htps://", "http;//",
                                         "hxxp://", "//", "", "http:\\\\", "ttps://"});
    c.forms.push_back(std::string("refused: \"") + scheme + "\"");
    UserInfo user;
    do {
        user = user_info(random);
    } while (user.parts.empty());
    c.user_info = user.parts;
    c.url = std::string(blanks(random)) + scheme + user.text + "127.0.0.1:" + std::to_string(port) +
            "/api?code=" + random_key(random);
    return c;
}

// ---- The tally ----------------------------------------------------------------------------------

struct Tally {
    std::map<std::string, std::pair<int, int>> forms;  // tried, kept out
    std::string examples;
    int leaks = 0;

    void add(const Case& c, const std::string& leak) {
        for (const auto& form : c.forms) {
            ++forms[form].first;
            if (leak.empty()) ++forms[form].second;
        }
        if (leak.empty()) return;
        if (++leaks <= 4) examples += "\n  " + c.url + "\n    " + leak;
    }
    std::string table() const {
        std::string out;
        for (const auto& [form, counts] : forms)
            out += fmt::format("\n  {}: {} tried, {} kept out", form, counts.first, counts.second);
        return out;
    }
};

// The first of the texts that stands in what the log or the panel holds, and where.
std::string leak_of(const std::vector<std::string>& secrets,
                    const std::vector<std::pair<std::string, std::string>>& places) {
    for (const auto& secret : secrets) {
        for (const auto& [where, text] : places) {
            if (!secret.empty() && text.find(secret) != std::string::npos)
                return "\"" + secret + "\" in the " + where + ": " + text;
        }
    }
    return {};
}

// Every stretch of five characters of the user information, decoded or not.
std::vector<std::string> pieces_of(const std::vector<std::string>& parts) {
    std::vector<std::string> pieces;
    for (const auto& part : parts) {
        for (const auto& text : {part, decoded(part, false)}) {
            for (std::size_t at = 0; at + 5 <= text.size(); ++at)
                pieces.push_back(text.substr(at, 5));
        }
    }
    return pieces;
}

class RequestAddressSent : public ::testing::Test {
  protected:
    void SetUp() override {
        // curl turns a host name that is not ASCII ("bücher.localhost") into its ASCII form only
        // under a UTF-8 locale; elsewhere it refuses the address before sending, as on a machine
        // whose environment names no locale.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        records::clear_activity();
        records::open_activity_log(dir_.path().string());
        host_ = std::make_unique<TestHost>([this] {
            return ui::component(ApiTestPanel,
                                 ApiTestPanelProps{(dir_.path() / "profile").string(), ""},
                                 "ApiTestPanel");
        });
    }
    void TearDown() override { host_.reset(); }

    // Types the address, clicks Send and waits for its answer: the preview and the new entry.
    std::pair<std::string, records::ActivityEvent> send(const std::string& url) {
        auto& dom = host_->dom();
        host_->input(testing::first_with_class(dom, "api-url-input"), url);
        const std::string preview = testing::text_with_class(dom, "api-preview");
        const auto before = records::activity_snapshot().size();
        host_->click(testing::button_labelled(dom, "Send"));
        host_->settle();
        const auto log = records::activity_snapshot();
        EXPECT_EQ(log.size(), before + 1) << url;
        return {preview, log.back()};
    }

    testing::TempDir dir_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(RequestAddressSent, NothingTheServerGotIsLoggedOrShown) {
    TellAllServer server;
    ASSERT_NE(server.port(), 0) << "no port free on both 127.0.0.1 and ::1";
    std::mt19937 random(5407);
    Tally tally;
    int not_sent = 0;
    for (int i = 0; i < 300; ++i) {
        const Case c = sent_case(random, server.port());
        const auto count = server.count();
        const auto [preview, entry] = send(c.url);
        if (server.count() != count + 1) {
            ++not_sent;
            ADD_FAILURE() << "not sent: " << c.url << "\n  " << entry.target << " " << entry.detail;
            continue;
        }
        const Received got = server.last();
        auto secrets = got.secrets;
        secrets.insert(secrets.end(), c.planted.begin(), c.planted.end());
        std::string leak = leak_of(secrets, {{"logged address", entry.target},
                                             {"logged answer", entry.detail},
                                             {"preview", preview}});
        // The answer was logged whole, so every secret it echoed was looked for.
        if (leak.empty() && !entry.detail.ends_with("end of what came"))
            leak = "the logged answer is not whole: " + entry.detail;
        tally.add(c, leak);
    }
    EXPECT_EQ(not_sent, 0);
    EXPECT_EQ(tally.leaks, 0) << tally.leaks << " of 300 keep a secret, as" << tally.examples
                              << "\nby form:" << tally.table();
}

TEST_F(RequestAddressSent, ARefusedAddressLeavesNoPartOfItsUserInformation) {
    std::mt19937 random(6011);
    Tally tally;
    for (int i = 0; i < 80; ++i) {
        const Case c = refused_case(random, 1);
        const auto [preview, entry] = send(c.url);
        EXPECT_EQ(entry.action, "API test failed") << c.url;
        tally.add(c, leak_of(pieces_of(c.user_info), {{"logged address", entry.target},
                                                      {"logged detail", entry.detail},
                                                      {"preview", preview}}));
    }
    EXPECT_EQ(tally.leaks, 0) << tally.leaks << " of 80 show user information, as" << tally.examples
                              << "\nby form:" << tally.table();
}

}  // namespace
}  // namespace zolm::features
