// Generated requests sent through the request tester, as a person sends them (typed into the
// panel, Send clicked), to a server in this test that answers every request with a 401 telling
// all it received: the request line, every header, the user and password a Basic Authorization
// decodes to, and the query as written, percent-decoded and form-decoded. What that server
// received is the oracle: no credential or key it got may stand in the activity entry (the
// logged address and the masked answer) or in the preview with its warnings. The requests carry
// keys in the query, inside the values of parameters (addresses, relative ones, encoded up to
// three times) and in the path, and secret headers typed as name and value. What never reaches
// the server is held to what was typed: a header line pasted whole into the name box, the user
// information of an address that is refused or whose password curl reads as a port and what
// follows, and that of a gateway address, of which the API Management service name takes only
// the host.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/basic_credentials.hpp"
#include "../../support/dom_queries.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/generated_keys.hpp"
#include "../../support/generated_passwords.hpp"
#include "../../support/leak_tally.hpp"
#include "../../support/loopback_port.hpp"
#include "../../support/percent_coding.hpp"
#include "../../support/raw_http_server.hpp"
#include "../../support/temp_dir.hpp"
#include "base/text.hpp"
#include "features/api_test/api_test_panel.hpp"
#include "features/api_test/request_store.hpp"
#include "records/activity_log.hpp"
#include "services/base64.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using testing::any_case;
using testing::basic_credentials;
using testing::coin;
using testing::encoded_times;
using testing::leak_of;
using testing::LeakTally;
using testing::LoopbackPort;
using testing::one_of;
using testing::percent_decoded;
using testing::percent_encode_user_info;
using testing::percent_encoded;
using testing::random_key;
using testing::random_password;
using testing::random_token;
using testing::RawHttpServer;
using testing::RawRequest;
using testing::report;
using ui::testing::TestHost;

// ---- The server ---------------------------------------------------------------------------------

bool is_key_name(std::string_view name) {
    const std::string lower = ascii_lower(name);
    return lower == "code" || lower == "sig" || lower == "subscription-key";
}

// The headers whose values are a client's credentials or keys.
bool is_secret_header_name(std::string_view name) {
    const std::string lower = ascii_lower(name);
    return lower == "authorization" || lower == "proxy-authorization" || lower == "x-zumo-auth" ||
           lower == "x-functions-key" || lower == "ocp-apim-subscription-key";
}

// What the server received of one request that a client could have to keep secret, each as the
// server got it and as it decodes it.
struct Received {
    std::vector<std::string> secrets;
};

// What the server answers a request with, and what of it was secret. The query is read as a
// server reads it: split at "&", names and values form-decoded.
std::pair<std::string, Received> tell(const RawRequest& request) {
    Received got;
    std::string body = "request: " + std::string(request.request_line()) + "\n";
    for (const auto& header : request.headers()) {
        body += "header " + std::string(header.line) + "\n";
        if (!is_secret_header_name(header.name) || header.value.empty()) continue;
        const std::string value(header.value);
        got.secrets.push_back(value);
        // The credentials after a scheme ("Bearer {token}", "Basic {user:password}").
        if (const auto blank = value.find(' '); blank != std::string::npos) {
            got.secrets.push_back(value.substr(blank + 1));
        }
        if (!ascii_lower(header.name).ends_with("authorization")) continue;
        const auto credentials = basic_credentials(value);
        if (!credentials) continue;
        body += "user: " + credentials->user + "\npassword: " + credentials->password + "\n";
        for (const auto& secret : {credentials->user, credentials->password})
            if (!secret.empty()) got.secrets.push_back(secret);
    }
    const std::string query(request.query());
    body += "decoded: " + percent_decoded(query, false) + "\n";
    for (std::size_t start = 0; start < query.size();) {
        const auto end = std::min(query.find('&', start), query.size());
        const std::string piece = query.substr(start, end - start);
        start = end + 1;
        const auto eq = piece.find('=');
        const std::string name = percent_decoded(piece.substr(0, eq), true);
        const std::string value = eq == std::string::npos ? "" : piece.substr(eq + 1);
        body += "param " + name + " = " + percent_decoded(value, true) + "\n";
        if (!is_key_name(name)) continue;
        for (const auto& spelling :
             {value, percent_decoded(value, false), percent_decoded(value, true)})
            if (!spelling.empty()) got.secrets.push_back(spelling);
    }
    return {body + "end of what came", std::move(got)};
}

// ---- The addresses ------------------------------------------------------------------------------

// One generated request and the names of the forms it belongs to, for the tally.
struct Case {
    std::string url;
    std::vector<std::string> forms;
    // What the test put in that the server receives inside another value (the user information
    // and key of an address in a parameter, a key encoded in a value or in the path), never
    // receives (a key in the fragment, a header refused before sending), or receives in a form
    // it does not read (a typed header's credentials): none may show either.
    std::vector<std::string> planted;
    // Refused cases: the user information as typed, none of whose parts may show.
    std::vector<std::string> user_info;
    // A header row typed besides Content-Type: its name and value boxes as typed, and its place.
    std::string header_name;
    std::string header_value;
    std::size_t header_row = 0;
    // Gateway addresses: the API Management service the address names.
    std::string service;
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

// A key parameter as addresses carry it: one of the key names in any letter case, its first letter
// percent-encoded one time in two, and a key written as it is (with raw "+", "/" and "=") or
// percent-encoded. With `raw_slash`, a key holding "/" may keep it raw.
struct KeyParameter {
    std::string text;
    std::string key;          // as it was made
    std::string written_key;  // as `text` holds it
    bool encoded = false;
};

KeyParameter key_parameter(std::mt19937& random, bool raw_slash = true) {
    const std::string name = any_case(random, one_of(random, {"code", "sig", "subscription-key"}));
    std::string key = random_key(random);
    const bool encoded = coin(random) || (!raw_slash && key.find('/') != std::string::npos);
    std::string written_key = encoded ? percent_encoded(key, "") : key;
    const std::string written_name =
        coin(random) ? name : percent_encoded(name.substr(0, 1), "") + name.substr(1);
    return {written_name + "=" + written_key, std::move(key), std::move(written_key), encoded};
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

    const auto key = key_parameter(random);
    c.forms.push_back(key.encoded ? "key percent-encoded" : "key with raw \"+\", \"/\", \"=\"");
    std::vector<std::string> params = {key.text};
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
            c.planted = {inner_password, percent_decoded(inner_password, false), inner_key};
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

// A parameter whose value holds a key after some text: the form, the parameter, the text.
struct InnerPlace {
    const char* form;
    const char* parameter;
    const char* before;
};

constexpr InnerPlace kInnerPlaces[] = {
    {"a relative address in a value", "post_login_redirect_uri", "/api/HttpTrigger1?"},
    {"after \"/\" in a value", "returnUrl", "/hooks/"},
    {"after \";\" in a value", "state", "/cb;"},
    {"after \"#\" in a value", "next", "/cb#"},
    {"at the start of a value", "state", ""},
    {"a host-only address in a value", "next", "h2.example/cb?"},
};

// A key inside the value of a parameter, as an address of its own (relative, host-only, or one
// whose query alone is encoded, as a redirect link writes it) or as the value's start, after a
// "/", ";" or "#" in it, percent-encoded one to three times; or in the path after "&", ";" or
// "/", or encoded up to twice after any of those, "?" and "#".
Case inner_key_case(std::mt19937& random, int port) {
    Case c;
    constexpr int kRedirect = std::size(kInnerPlaces);
    constexpr int kPath = kRedirect + 1;
    const int where = std::uniform_int_distribution<int>(0, kPath)(random);
    const auto key = key_parameter(random, where != kPath);
    c.forms.push_back(key.encoded ? "key percent-encoded" : "key with raw \"+\", \"/\", \"=\"");
    const int levels =
        std::uniform_int_distribution<int>(where == kPath ? 0 : 1, where == kPath ? 2 : 3)(random);
    const std::string_view keep = coin(random) ? "/" : "";
    c.forms.push_back(fmt::format("encoded {} time{}", levels, levels == 1 ? "" : "s"));
    const auto encode = [&](const std::string& text) { return encoded_times(text, levels, keep); };
    std::string path = "/api/orders";
    std::string query;
    switch (where) {
        case kRedirect:
            c.forms.push_back("an address whose query alone is encoded");
            path = "/url";
            query = "q=http://h2.example/api/x?" + encode(key.text + "&clientId=default") + "&sa=D";
            break;
        case kPath: {
            const std::string separator = levels == 0 ? one_of(random, {"&", ";", "/"})
                                                      : one_of(random, {"&", ";", "/", "?", "#"});
            c.forms.push_back("in the path after \"" + separator + "\"");
            path = "/api/HttpTrigger1" + encode(separator + key.text);
            break;
        }
        default: {
            const auto& place = kInnerPlaces[where];
            c.forms.push_back(place.form);
            query = std::string(place.parameter) + "=" + encode(place.before + key.text);
        }
    }
    if (coin(random))
        query = coin(random) ? "page=2&" + query : query + (query.empty() ? "page=2" : "&page=2");
    c.url = "http://127.0.0.1:" + std::to_string(port) + path + (query.empty() ? "" : "?" + query);
    // The key as it stands at each level of encoding, and as a server decodes each.
    c.planted = {key.key};
    for (int level = 0; level <= levels; ++level) {
        const std::string at = encoded_times(key.written_key, level, keep);
        c.planted.insert(c.planted.end(),
                         {at, percent_decoded(at, false), percent_decoded(at, true)});
    }
    return c;
}

// A header whose value is a secret, as a person types it: its name in any letter case, and the
// value with the secrets it holds (the credentials after a scheme, the user and the password that
// Basic credentials decode to).
struct SecretHeader {
    std::string name;
    std::string value;
    std::string form;
    std::vector<std::string> secrets;
};

SecretHeader secret_header(std::mt19937& random) {
    SecretHeader header;
    const int kind = std::uniform_int_distribution<int>(0, 5)(random);
    switch (kind) {
        case 0: {
            const std::string token = random_token(random);
            header = {"Authorization", "Bearer " + token, "Authorization: Bearer", {token}};
            break;
        }
        case 1:
        case 2: {
            const std::string user = "Us" + random_password(random, ":");
            const std::string password = "Pw" + random_password(random);
            const std::string credentials = services::base64_encode(user + ":" + password);
            const std::string name = kind == 1 ? "Authorization" : "Proxy-Authorization";
            header = {
                name, "Basic " + credentials, name + ": Basic", {credentials, user, password}};
            break;
        }
        case 3: {
            std::string key;
            for (int n = 0; n < 32; ++n)
                key += "0123456789abcdef"[std::uniform_int_distribution<int>(0, 15)(random)];
            header = {"Ocp-Apim-Subscription-Key", key, "Ocp-Apim-Subscription-Key", {}};
            break;
        }
        case 4: {
            const std::string token = random_token(random);
            header = {"X-ZUMO-AUTH", token, "X-ZUMO-AUTH", {}};
            break;
        }
        default:
            header = {"x-functions-key", random_key(random), "x-functions-key", {}};
    }
    header.name = any_case(random, header.name);
    header.secrets.push_back(header.value);
    return header;
}

// A secret header typed as a name and a value, in the first row or the second, to an address that
// carries nothing secret.
Case typed_header_case(std::mt19937& random, int port) {
    Case c;
    const auto header = secret_header(random);
    c.forms.push_back(header.form);
    c.header_name = header.name;
    c.header_value = header.value;
    c.header_row = coin(random) ? 1 : 0;
    c.planted = header.secrets;
    c.url = "http://127.0.0.1:" + std::to_string(port) + "/api/orders";
    return c;
}

// A secret header's line pasted into the name box: whole, with the value box empty or holding the
// value too, or up to its ":" with the value in its own box.
Case pasted_header_case(std::mt19937& random, int port) {
    Case c = typed_header_case(random, port);
    c.forms = {"pasted " + c.forms.front()};
    const std::string colon = one_of(random, {":", ": ", ":  ", ":\t", " : "});
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0:
            c.forms.push_back("the line in the name box, the value box empty");
            c.header_name += colon + c.header_value;
            c.header_value.clear();
            break;
        case 1:
            c.forms.push_back("\"Name:\" in the name box, the value in its box");
            c.header_name += colon;
            break;
        default:
            c.forms.push_back("the line in the name box, the value in its box too");
            c.header_name += colon + c.header_value;
    }
    return c;
}

// An address whose password starts with digits followed by "#" or "?", which curl reads as the
// port and the fragment or query of a host named as the user: "localhost:2024#Winter@host". The
// user is a loopback name, so that curl knocks at the closed port there and nowhere else. What
// follows the digits may not show; the host and port, where the request went, are logged as for
// any address whose password curl reads as a port and a path.
Case in_doubt_case(std::mt19937& random, int closed_port) {
    Case c;
    const std::string user = one_of(random, {"localhost", "127.0.0.1"});
    const std::string separator = one_of(random, {"#", "?"});
    const bool sub_delims = coin(random);
    const std::string rest =
        separator + "Pw" + percent_encode_user_info(random_password(random), sub_delims);
    c.forms.push_back("port, then \"" + separator + "\"" +
                      (sub_delims ? ", sub-delimiters raw" : ""));
    const std::string key = random_key(random);
    c.planted = {key};
    c.user_info = {rest};
    c.url = "http://" + user + ":" + std::to_string(closed_port) + rest +
            "@127.0.0.1:" + std::to_string(closed_port) +
            "/api/orders?code=" + percent_encoded(key, "");
    return c;
}

// A gateway address with user information, with or without a port, path and query.
Case apim_case(std::mt19937& random) {
    Case c;
    const auto user = user_info(random);
    c.forms.push_back(user.form);
    c.user_info = user.parts;
    c.service = std::string(one_of(random, {"contoso", "orders-gw", "fabrikam", "zolm"})) +
                std::to_string(random() % 1000);
    const std::string port = one_of(random, {"", ":443"});
    c.forms.push_back(port.empty() ? "no port" : "port " + port);
    const char* path = one_of(random, {"/echo/resource", "", "/orders?code=KyApimKey1"});
    c.url =
        any_case(random, "https") + "://" + user.text + c.service + ".azure-api.net" + port + path;
    return c;
}

// Every stretch of five characters of the user information, decoded or not.
std::vector<std::string> pieces_of(const std::vector<std::string>& parts) {
    std::vector<std::string> pieces;
    for (const auto& part : parts) {
        for (const auto& text : {part, percent_decoded(part, false)}) {
            for (std::size_t at = 0; at + 5 <= text.size(); ++at)
                pieces.push_back(text.substr(at, 5));
        }
    }
    return pieces;
}

// A case as a failure quotes it: its address, and the header row typed besides Content-Type.
std::string example_of(const Case& c) {
    if (c.header_name.empty()) return c.url;
    return fmt::format("{}\n    header {}: \"{}\" \"{}\"", c.url, c.header_row + 1, c.header_name,
                       c.header_value);
}

constexpr const char* kSubscription = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";

class RequestAddressSent : public ::testing::Test {
  protected:
    void SetUp() override {
        // curl turns a host name that is not ASCII ("bücher.localhost") into its ASCII form only
        // under a UTF-8 locale; elsewhere it refuses the address before sending, as on a machine
        // whose environment names no locale.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        records::clear_activity();
        records::open_activity_log(dir_.path().string());
        mount("");
    }
    void TearDown() override { host_.reset(); }

    void mount(const std::string& subscription) {
        host_.reset();
        host_ = std::make_unique<TestHost>([this, subscription] {
            return ui::component(ApiTestPanel, ApiTestPanelProps{profile(), subscription},
                                 "ApiTestPanel");
        });
    }
    std::string profile() const { return (dir_.path() / "profile").string(); }
    std::vector<ui::testing::DomNode*> all(std::string_view cls) {
        return host_->dom().by_class(cls);
    }

    // Types the address, clicks Send and waits for its answer: the preview with its warnings, and
    // the new entry.
    std::pair<std::string, records::ActivityEvent> send(const std::string& url) {
        auto& dom = host_->dom();
        host_->input(testing::first_with_class(dom, "api-url-input"), url);
        const std::string preview = testing::text_with_class(dom, "api-preview-wrap");
        const auto before = records::activity_snapshot().size();
        host_->click(testing::button_labelled(dom, "Send"));
        host_->settle();
        const auto log = records::activity_snapshot();
        EXPECT_EQ(log.size(), before + 1) << url;
        return {preview, log.back()};
    }

    // Two header rows: the case's in its place, Content-Type in the other.
    void type_headers(const Case& c) {
        auto& dom = host_->dom();
        while (all("api-header-row").size() < 2)
            host_->click(testing::button_labelled(dom, "+ Header"));
        for (std::size_t row = 0; row < 2; ++row) {
            const bool its = row == c.header_row;
            host_->input(all("api-header-key")[row], its ? c.header_name : "Content-Type");
            host_->input(all("api-header-val")[row], its ? c.header_value : "application/json");
        }
    }

    // Sends the case and tells the first secret that shows in the entry or the preview: one the
    // server got or one the case planted. An answer that came must be logged whole, so that every
    // secret it echoed was looked for. Every case is sent but those with a header name holding
    // ":", which may be refused first.
    std::string sent_leak(RawHttpServer& server, const Case& c) {
        if (!c.header_name.empty()) type_headers(c);
        const auto count = server.count();
        const auto [preview, entry] = send(c.url);
        const bool arrived = server.count() == count + 1;
        auto secrets = c.planted;
        if (arrived) {
            const auto got = tell(server.last()).second.secrets;
            secrets.insert(secrets.begin(), got.begin(), got.end());
        } else if (c.header_name.find(':') == std::string::npos) {
            ADD_FAILURE() << "not sent: " << c.url << "\n  " << entry.target << " " << entry.detail;
        }
        std::string leak = leak_of(secrets, {{"logged address", entry.target},
                                             {"logged answer", entry.detail},
                                             {"preview", preview}});
        if (leak.empty() && arrived && !entry.detail.ends_with("end of what came"))
            leak = "the logged answer is not whole: " + entry.detail;
        return leak;
    }

    // `count` cases that `make` draws from the seed, each sent to a server of its own.
    LeakTally sent_tally(unsigned seed, int count, Case (*make)(std::mt19937&, int)) {
        RawHttpServer server([](const RawRequest& request) {
            return testing::http_answer("HTTP/1.1 401 Unauthorized", tell(request).first);
        });
        LeakTally tally;
        if (server.port() == 0) {
            ADD_FAILURE() << "no port free on both 127.0.0.1 and ::1";
            return tally;
        }
        std::mt19937 random(seed);
        for (int i = 0; i < count; ++i) {
            const Case c = make(random, server.port());
            tally.add(c.forms, example_of(c), sent_leak(server, c));
        }
        return tally;
    }

    testing::TempDir dir_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(RequestAddressSent, NothingTheServerGotIsLoggedOrShown) {
    report(sent_tally(5407, 300, sent_case), "keep a secret");
}

TEST_F(RequestAddressSent, AKeyInsideAValueOrInThePathIsLoggedOrShownNowhere) {
    report(sent_tally(6803, 160, inner_key_case), "keep a key");
}

TEST_F(RequestAddressSent, ASecretHeaderAndTheCredentialsItDecodesToAreLoggedOrShownNowhere) {
    report(sent_tally(7219, 80, typed_header_case), "keep a secret");
}

// A name with ":" is refused before sending: the oracle is what was typed after it and in the
// value box (and what the server got, should it be sent).
TEST_F(RequestAddressSent, APastedHeaderLineLeavesNoPartOfItsValue) {
    report(sent_tally(7507, 80, pasted_header_case), "show a secret");
}

TEST_F(RequestAddressSent, ARefusedAddressLeavesNoPartOfItsUserInformation) {
    std::mt19937 random(6011);
    LeakTally tally;
    for (int i = 0; i < 80; ++i) {
        const Case c = refused_case(random, 1);
        const auto [preview, entry] = send(c.url);
        EXPECT_EQ(entry.action, "API test failed") << c.url;
        tally.add(c.forms, example_of(c),
                  leak_of(pieces_of(c.user_info), {{"logged address", entry.target},
                                                   {"logged detail", entry.detail},
                                                   {"preview", preview}}));
    }
    report(tally, "show user information");
}

TEST_F(RequestAddressSent, APasswordReadAsAPortAndWhatFollowsLeavesNoPartOfIt) {
    const LoopbackPort closed(false);
    ASSERT_NE(closed.port(), 0) << "no port free on both 127.0.0.1 and ::1";
    std::mt19937 random(8101);
    LeakTally tally;
    for (int i = 0; i < 40; ++i) {
        const Case c = in_doubt_case(random, closed.port());
        const auto [preview, entry] = send(c.url);
        auto secrets = pieces_of(c.user_info);
        secrets.insert(secrets.end(), c.planted.begin(), c.planted.end());
        tally.add(c.forms, example_of(c),
                  leak_of(secrets, {{"logged address", entry.target},
                                    {"logged detail", entry.detail},
                                    {"preview", preview}}));
    }
    report(tally, "show the password");
}

// The service name that a gateway address fills in, the file that keeps it and the listing of the
// service's subscriptions (through the fake az) take the host alone.
TEST_F(RequestAddressSent, TheServiceNameTakesNoPartOfTheUserInformation) {
    testing::FakeAz az(testing::rules({}));
    mount(kSubscription);
    host_->input(all("api-apim-input")[0], "rg-apim");
    std::mt19937 random(9203);
    LeakTally tally;
    LeakTally named;
    for (int i = 0; i < 30; ++i) {
        const Case c = apim_case(random);
        const std::string service_url = fmt::format(
            "https://management.azure.com/subscriptions/{}/resourceGroups/rg-apim/providers/"
            "Microsoft.ApiManagement/service/{}",
            kSubscription, c.service);
        az.set_scenario(testing::rules({testing::answer(
            {"rest", "--method", "GET", "--url",
             service_url + "/subscriptions?api-version=2022-08-01", "--output", "json"},
            R"({"value":[]})")}));
        host_->input(testing::first_with_class(host_->dom(), "api-url-input"), "");
        host_->input(all("api-apim-input")[1], "");
        host_->input(testing::first_with_class(host_->dom(), "api-url-input"), c.url);
        const std::string field = all("api-apim-input")[1]->value;
        const auto before = records::activity_snapshot().size();
        auto* list = testing::button_labelled(host_->dom(), "List subscriptions");
        if (!list->attr("disabled")) host_->click(list);
        host_->settle();
        std::vector<std::pair<std::string, std::string>> places = {
            {"service-name field", field},
            {"saved fields", testing::read_file(apim_config_file(profile()))},
            {"lookup block", testing::text_with_class(host_->dom(), "api-apim-wrap")},
            {"preview", testing::text_with_class(host_->dom(), "api-preview-wrap")}};
        const auto log = records::activity_snapshot();
        std::string listed;
        for (auto entry = log.begin() + static_cast<long>(before); entry != log.end(); ++entry) {
            places.emplace_back("logged target", entry->target);
            places.emplace_back("logged detail", entry->detail);
            listed = entry->action + ": " + entry->target;
        }
        tally.add(c.forms, example_of(c), leak_of(pieces_of(c.user_info), places));
        const std::string wanted = "APIM subscriptions listed: 0 found (rg-apim/" + c.service + ")";
        named.add(c.forms, example_of(c),
                  field != c.service ? "the field holds \"" + field + "\""
                  : listed != wanted ? "the listing: " + listed
                                     : "");
    }
    report(tally, "show user information");
    report(named, "name another service or list nothing");
}

}  // namespace
}  // namespace zolm::features
