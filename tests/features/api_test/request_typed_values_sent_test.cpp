// Generated requests typed into the request tester as a person types them (method, address,
// header rows and body), Send clicked, and payloads sent from the trigger panel, to a server in
// this test that answers each with a 401 echoing what it received as real servers do: every
// header, the cookies one by one, the query written out again percent-encoded, the body as it
// came and read, JSON members written again by a JSON writer, lines past ASCII read as Latin-1
// (support/request_echo.hpp). The requests carry secrets and other typed values in every place a
// request holds them: tokens in path segments, query and fragment parameters under secret and
// plain names, header values (some with a character past ASCII after the key, as pasted from a
// document), cookies, form bodies and JSON bodies. What the server received is the oracle:
// - no value the person typed of 8 or more characters that reached the server stands in the
//   activity entry, in any spelling the server echoed; the path aside, which the logged address
//   keeps whole when it is made of plain words;
// - no secret the program recognises (a token in a path segment, a value under a secret name, a
//   token's value under any name, a secret cookie) stands in the preview or in the log.
// Every form of request is tallied. Then answers that break off inside a password, and a
// ~/.curlrc that would have curl print more than the answer's body.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../../support/dom_queries.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/generated_keys.hpp"
#include "../../support/generated_passwords.hpp"
#include "../../support/leak_tally.hpp"
#include "../../support/percent_coding.hpp"
#include "../../support/raw_http_server.hpp"
#include "../../support/request_echo.hpp"
#include "../../support/request_tester_typing.hpp"
#include "../../support/temp_dir.hpp"
#include "../../support/trigger_callback_rules.hpp"
#include "features/api_test/api_test_panel.hpp"
#include "features/api_test/api_test_state.hpp"
#include "features/api_test/trigger_panel.hpp"
#include "records/activity_log.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using testing::any_case;
using testing::coin;
using testing::encoded_times;
using testing::kAlnumCharacters;
using testing::kBase64Characters;
using testing::kBase64UrlCharacters;
using testing::leak_of;
using testing::LeakTally;
using testing::one_of;
using testing::percent_decoded;
using testing::percent_encoded;
using testing::random_guid;
using testing::random_hex;
using testing::random_mixed_run;
using testing::random_password;
using testing::random_run;
using testing::random_token;
using testing::RawHttpServer;
using testing::RawRequest;
using testing::report;
using ui::testing::DomNode;
using ui::testing::TestHost;

// ---- The requests -------------------------------------------------------------------------------

// One generated request as a person types it, and what of it is held where.
struct TypedRequest {
    std::vector<std::string> forms;  // the rows of the tally it counts in, its form first
    std::string method = "GET";
    std::string url;
    HeaderList headers;
    std::string body;
    // What the program recognises as a secret, as typed and as written: none may stand in the
    // preview or the activity entry.
    std::vector<std::string> recognised;
    // Typed but never sent (the values of the fragment): none may stand in the activity entry.
    std::vector<std::string> unsent;
    // A path of plain words, which the logged address keeps; empty where a segment holds a token.
    std::string plain_path;

    void add_form(const std::string& form) {
        if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(form);
    }
    void add_recognised(const std::vector<std::string>& texts) {
        recognised.insert(recognised.end(), texts.begin(), texts.end());
    }
};

std::string loopback(int port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

constexpr std::string_view kPlainPaths[] = {"/api/orders", "/api/customers/westeurope-archive",
                                            "/v2/invoices/reconcile-batch", "/hooks/order-intake"};

// The names under which the program takes any value for a secret.
constexpr std::string_view kSecretNames[] = {
    "token",    "api-key",     "apikey",        "key",  "access_token", "client_secret",
    "password", "aeg-sas-key", "aeg-sas-token", "code", "sig",          "subscription-key"};
constexpr std::string_view kPlainNames[] = {"q", "orderId", "region", "filter", "page", "returnTo"};

constexpr std::string_view kSecretHeaderNames[] = {"X-Api-Key",    "X-Credential",    "X-Pass",
                                                   "X-Auth-Token", "X-Client-Secret", "Api-Key"};
constexpr std::string_view kPlainHeaderNames[] = {"X-Session", "X-Request-Id", "X-Tenant",
                                                  "X-Correlation-Id", "X-Origin"};

// A secret as people and services make them: a password of any printable characters (some past
// ASCII) after "Pw7", an Azure key of 44 base64 characters, a bearer token or a long token of
// letters and digits. None is made of plain words, which under "key" alone would name a setting.
std::string random_secret(std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            return "Pw7" + random_password(random);
        case 1:
            return random_mixed_run(random, kBase64Characters, 43) + "=";
        case 2:
            return random_token(random);
        default:
            return random_mixed_run(random, kAlnumCharacters, 32);
    }
}

// A token of 32 characters or more, which the program takes for a secret whatever its name. (Hex
// digits of one letter case are none: alone, they read as a commit, a run's or a trace's id.)
std::string random_long_token(std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0:
            return random_mixed_run(random, kAlnumCharacters,
                                    std::uniform_int_distribution<int>(32, 40)(random));
        case 1:
            return random_mixed_run(random, kBase64UrlCharacters, 40);
        default:
            return random_token(random);
    }
}

// A value that is no secret by its make: words, a date, a number, or anything a person types after
// "Qv" (no word of it in the paths above, which the logged address keeps).
std::string random_plain_value(std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            return std::string(one_of(random, {"northwind-traders", "eastus2-batch-0417",
                                               "pending approval", "2024-01-17T09:30:00Z"}));
        case 1:
            return std::to_string(std::uniform_int_distribution<int>(10000000, 99999999)(random));
        default:
            return "Qv" + random_password(random);
    }
}

// A value as a person writes it into an address or a form: percent-encoded, some of "!*'()" kept
// as they are one time in two, a blank as "+" one time in two.
std::string written_value(std::mt19937& random, std::string_view value) {
    const std::string_view keep = coin(random) ? "-._~" : "-._~!*'()";
    return percent_encoded(value, keep,
                           {.small_hex = coin(random), .plus_for_blank = coin(random)});
}

// A parameter of a query or a fragment, "name=value" as written, and how the program reads it.
struct Parameter {
    std::string form;
    std::string text;
    std::vector<std::string> recognised;  // the secret as typed and as written, when it holds one
    std::vector<std::string> values;      // the value as written and as it decodes
};

// A secret under a secret name, a long token under a plain name, a plain value under a plain
// name, or a secret parameter inside a plain one's value, as a relative address percent-encoded
// once or twice.
Parameter random_parameter(std::mt19937& random) {
    Parameter parameter;
    std::string name;
    std::string value;
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            parameter.form = "secret name";
            name = any_case(random, one_of(random, kSecretNames));
            value = random_secret(random);
            break;
        case 1:
            parameter.form = "plain name, token value";
            name = one_of(random, kPlainNames);
            value = random_long_token(random);
            break;
        case 2:
            parameter.form = "plain name, plain value";
            name = one_of(random, kPlainNames);
            value = random_plain_value(random);
            break;
        default: {
            parameter.form = "secret name inside a value";
            const std::string secret = random_secret(random);
            const std::string written = written_value(random, secret);
            const int levels = std::uniform_int_distribution<int>(1, 2)(random);
            const std::string inner =
                "/cb?" + std::string(one_of(random, kSecretNames)) + "=" + written;
            const std::string text = encoded_times(inner, levels, "");
            parameter.text = std::string(one_of(random, kPlainNames)) + "=" + text;
            parameter.recognised = {secret};
            for (int level = 0; level <= levels; ++level)
                parameter.recognised.push_back(encoded_times(written, level, ""));
            parameter.values = {text, percent_decoded(text, false), percent_decoded(text, true)};
            return parameter;
        }
    }
    const std::string written = written_value(random, value);
    parameter.text = name + "=" + written;
    if (parameter.form != "plain name, plain value") parameter.recognised = {value, written};
    parameter.values = {written, percent_decoded(written, false), percent_decoded(written, true)};
    return parameter;
}

// One to three parameters parted by "&", each tallied by its form after `place`.
std::string random_parameters(std::mt19937& random, TypedRequest& r, const std::string& place) {
    std::string text;
    for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n) {
        const auto parameter = random_parameter(random);
        text += (text.empty() ? "" : "&") + parameter.text;
        r.add_form(place + ": " + parameter.form);
        r.add_recognised(parameter.recognised);
        if (place == "fragment")
            r.unsent.insert(r.unsent.end(), parameter.values.begin(), parameter.values.end());
    }
    return text;
}

// A chat service's webhook address, the token in one of its path segments.
TypedRequest path_token_request(std::mt19937& random, int port) {
    const auto webhook = testing::random_webhook_path(random);
    TypedRequest r;
    r.forms = {"path tokens", "path tokens: " + webhook.form};
    r.method = "POST";
    r.url = loopback(port) + webhook.path;
    r.headers = {{"Content-Type", "application/json"}};
    // Nothing in the body for the log to keep out: the token is what the request holds.
    r.body = R"({"text":"ok"})";
    r.recognised = {webhook.token};
    return r;
}

TypedRequest query_request(std::mt19937& random, int port) {
    TypedRequest r;
    r.forms = {"query by name"};
    r.plain_path = one_of(random, kPlainPaths);
    r.url = loopback(port) + r.plain_path + "?" + random_parameters(random, r, "query");
    return r;
}

// Parameters in the fragment, as an identity provider's answer carries its tokens there, after a
// query or none.
TypedRequest fragment_request(std::mt19937& random, int port) {
    TypedRequest r;
    r.forms = {"fragment"};
    r.plain_path = one_of(random, kPlainPaths);
    r.url = loopback(port) + r.plain_path + (coin(random) ? "?page=2" : "") + "#" +
            random_parameters(random, r, "fragment");
    return r;
}

// A header row: a secret under a secret name (a bearer token under Authorization), a long token
// under a plain name, or a plain value under a plain name.
struct TypedHeader {
    std::string form;
    std::string name;
    std::string value;
    std::vector<std::string> recognised;
};

TypedHeader random_header(std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0: {
            const std::string token = random_token(random);
            return {"Authorization: Bearer", "Authorization", "Bearer " + token, {token}};
        }
        case 1: {
            const std::string secret = random_secret(random);
            return {
                "secret name", std::string(one_of(random, kSecretHeaderNames)), secret, {secret}};
        }
        case 2: {
            const std::string token = random_long_token(random);
            return {"plain name, token value",
                    std::string(one_of(random, kPlainHeaderNames)),
                    token,
                    {token}};
        }
        default:
            return {"plain name, plain value",
                    std::string(one_of(random, kPlainHeaderNames)),
                    random_plain_value(random),
                    {}};
    }
}

TypedRequest header_request(std::mt19937& random, int port) {
    TypedRequest r;
    r.forms = {"header"};
    r.plain_path = one_of(random, kPlainPaths);
    r.url = loopback(port) + r.plain_path;
    for (int n = std::uniform_int_distribution<int>(1, 2)(random); n > 0; --n) {
        const auto header = random_header(random);
        r.headers.emplace_back(header.name, header.value);
        r.add_form("header: " + header.form);
        r.add_recognised(header.recognised);
    }
    return r;
}

// A header value pasted from a document: an ASCII key and, after it, a closing quote, a no-break
// space or a zero-width space, and some more text or none; under a secret name or a plain one.
TypedRequest non_ascii_header_request(std::mt19937& random, int port) {
    constexpr std::pair<const char*, const char*> kPasted[] = {
        {"\u2019", "U+2019"}, {"\u00a0", "U+00A0"}, {"\u200b", "U+200B"}};
    const auto& [character, character_name] = one_of(random, kPasted);
    const std::string key =
        random_mixed_run(random, "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789-_.~",
                         std::uniform_int_distribution<int>(12, 24)(random));
    const std::string tail = one_of(random, {"", " (prod)", " Primary key for orders"});
    const bool secret_name = coin(random);
    TypedRequest r;
    r.forms = {"non-ASCII header", std::string("non-ASCII header: ") + character_name +
                                       (secret_name ? ", secret name" : ", plain name")};
    r.plain_path = one_of(random, kPlainPaths);
    r.url = loopback(port) + r.plain_path;
    const std::string value = key + character + tail;
    const std::string name(secret_name ? one_of(random, kSecretHeaderNames)
                                       : one_of(random, kPlainHeaderNames));
    r.headers = {{name, value}};
    if (secret_name) r.recognised = {key};
    return r;
}

// A Cookie row as a browser's developer tools copy it: two to four of App Service's affinity and
// authentication cookies, an ASP.NET session and plain ones, parted by "; " or ";".
TypedRequest cookie_request(std::mt19937& random, int port) {
    const std::string affinity = random_hex(random, 64);
    std::vector<std::pair<std::string, bool>> cookies = {
        {"ARRAffinity=" + affinity, true},
        {"ARRAffinitySameSite=" + affinity, true},
        {"AppServiceAuthSession=" + random_mixed_run(random, kBase64Characters, 64) + "=", true},
        {".AspNetCore.Session=CfDJ8" + random_mixed_run(random, kBase64UrlCharacters, 48), true},
        {"culture=en-GB", false},
        {"lastPage=orders-overview-" +
             std::to_string(std::uniform_int_distribution<int>(100, 999)(random)),
         false}};
    std::shuffle(cookies.begin(), cookies.end(), random);
    cookies.resize(std::uniform_int_distribution<std::size_t>(2, 4)(random));
    const std::string separator = one_of(random, {"; ", ";"});
    TypedRequest r;
    r.forms = {"cookie", "cookie: parted by \"" + separator + "\""};
    std::string header;
    for (const auto& [cookie, secret] : cookies) {
        header += (header.empty() ? "" : separator) + cookie;
        if (secret) r.recognised.push_back(cookie.substr(cookie.find('=') + 1));
    }
    r.plain_path = one_of(random, kPlainPaths);
    r.url = loopback(port) + r.plain_path;
    r.headers = {{"Cookie", header}};
    return r;
}

// A token request of OAuth's client credentials or password grant, as a form.
TypedRequest form_body_request(std::mt19937& random, int port) {
    TypedRequest r;
    r.method = "POST";
    r.plain_path = one_of(random, kPlainPaths);
    r.url = loopback(port) + r.plain_path;
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    const std::string client = random_guid(random);
    if (coin(random)) {
        // An Entra ID client secret: three characters, "8Q~", then 31 more.
        const std::string secret = random_run(random, kAlnumCharacters, 3) + "8Q~" +
                                   random_run(random, std::string(kAlnumCharacters) + "_.~-", 31);
        const std::string written = written_value(random, secret);
        const std::string scope =
            one_of(random, {"https://graph.microsoft.com/.default", "api://orders-api/.default"});
        r.forms = {"form body", "form body: client credentials"};
        r.body = "grant_type=client_credentials&client_id=" + client + "&client_secret=" + written +
                 "&scope=" + written_value(random, scope);
        r.recognised = {secret, written};
    } else {
        const std::string password = "Pw7" + random_password(random);
        const std::string written = written_value(random, password);
        r.forms = {"form body", "form body: password grant"};
        r.body = "grant_type=password&username=" + written_value(random, "ops@contoso.com") +
                 "&password=" + written + "&client_id=" + client;
        r.recognised = {password, written};
    }
    return r;
}

// A JSON body with secrets under their names: credentials, a key in a nested object beside an
// order's number and note, a card's numbers, or a client secret; written on one line or indented,
// characters past ASCII as they are or as "\u" escapes.
TypedRequest json_body_request(std::mt19937& random, int port) {
    using nlohmann::json;
    TypedRequest r;
    r.method = one_of(random, {"POST", "PUT"});
    r.plain_path = one_of(random, kPlainPaths);
    r.url = loopback(port) + r.plain_path;
    r.headers = {{"Content-Type", "application/json"}};
    json body;
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0: {
            const std::string password = "Pw7" + random_password(random);
            body = {{"username", "ops"}, {"password", password}};
            r.forms = {"JSON body", "JSON body: credentials"};
            r.recognised = {password};
            break;
        }
        case 1: {
            const std::string key = random_secret(random);
            body = {{"auth", {{"apiKey", key}, {"retries", 3}}},
                    {"order",
                     {{"id",
                       std::uniform_int_distribution<long long>(1000000000, 999999999999)(random)},
                      {"note", random_plain_value(random)}}}};
            r.forms = {"JSON body", "JSON body: nested"};
            r.recognised = {key};
            break;
        }
        case 2: {
            const auto pin = std::uniform_int_distribution<long long>(10000000, 99999999)(random);
            body = {{"card",
                     {{"pin", pin},
                      {"number", std::uniform_int_distribution<long long>(
                                     4000000000000000, 4999999999999999)(random)}}},
                    {"items", json::array({{{"sku", random_plain_value(random)}, {"qty", 2}}})}};
            r.forms = {"JSON body", "JSON body: numbers"};
            r.recognised = {std::to_string(pin)};
            break;
        }
        default: {
            const std::string secret = random_secret(random);
            body = {{"client_id", random_guid(random)},
                    {"client_secret", secret},
                    {"scopes", json::array({"api://orders-api/.default"})}};
            r.forms = {"JSON body", "JSON body: client secret"};
            r.recognised = {secret};
        }
    }
    r.body = body.dump(coin(random) ? -1 : 2, ' ', coin(random), json::error_handler_t::replace);
    return r;
}

// ---- The panel ----------------------------------------------------------------------------------

// curl reads its own settings from ~/.curlrc (or $CURL_HOME, $XDG_CONFIG_HOME) unless told not to:
// for the object's lifetime all three name a folder whose .curlrc holds `settings`.
class CurlHome {
  public:
    CurlHome(const std::filesystem::path& folder, std::string_view settings) {
        testing::write_file(folder / ".curlrc", settings);
        for (const char* name : kNames) {
            const char* was = std::getenv(name);
            saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
            ::setenv(name, folder.c_str(), 1);
        }
    }
    ~CurlHome() {
        for (const auto& [name, was] : saved_) {
            if (was) {
                ::setenv(name, was->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    CurlHome(const CurlHome&) = delete;
    CurlHome& operator=(const CurlHome&) = delete;

  private:
    static constexpr const char* kNames[] = {"HOME", "CURL_HOME", "XDG_CONFIG_HOME"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The echoing server: a 401 telling what came, every other one writing characters past ASCII in
// its JSON as "\u" escapes.
class EchoServer {
  public:
    EchoServer()
        : server_([this](const RawRequest& request) {
              return testing::http_answer("HTTP/1.1 401 Unauthorized",
                                          testing::request_echo(request, ++answered_ % 2 == 0));
          }) {}

    RawHttpServer& raw() { return server_; }

  private:
    int answered_ = 0;  // only the server's thread counts
    RawHttpServer server_;
};

class RequestTypedValuesSent : public ::testing::Test {
  protected:
    void SetUp() override {
        records::clear_activity();
        records::open_activity_log(dir_.path().string());
    }
    void TearDown() override { host_.reset(); }

    void mount_request_tester() {
        host_ = std::make_unique<TestHost>([this] {
            return ui::component(ApiTestPanel, ApiTestPanelProps{profile(), ""}, "ApiTestPanel");
        });
    }
    std::string profile() const { return (dir_.path() / "profile").string(); }
    DomNode* one(std::string_view cls) { return testing::first_with_class(host_->dom(), cls); }

    // Types the request into the panel.
    void type(const TypedRequest& r) {
        testing::type_request(*host_, {r.method, r.url, r.headers, r.body});
    }
    std::pair<std::string, records::ActivityEvent> send() { return testing::send_typed(*host_); }

    // Types and sends the request, and tells the first thing out of place: a value the server got
    // or a recognised secret in the entry, a recognised secret in the preview, a plain path the
    // logged address lost, or a logged answer cut short (so that not all it echoed was looked
    // for).
    std::string sent_leak(RawHttpServer& server, const TypedRequest& r) {
        type(r);
        const auto count = server.count();
        const auto [preview, entry] = send();
        if (server.count() != count + 1) return "not sent: " + entry.action + ": " + entry.detail;
        auto kept_out = testing::typed_values(server.last());
        kept_out.insert(kept_out.end(), r.recognised.begin(), r.recognised.end());
        kept_out.insert(kept_out.end(), r.unsent.begin(), r.unsent.end());
        std::string leak =
            leak_of(kept_out, {{"logged address", entry.target}, {"logged answer", entry.detail}});
        if (leak.empty()) leak = leak_of(r.recognised, {{"preview", preview}});
        if (leak.empty() && entry.target.find(r.plain_path) == std::string::npos)
            leak = "the logged address lost the path " + r.plain_path + ": " + entry.target;
        if (leak.empty() && !entry.detail.ends_with("end of what came"))
            leak = "the logged answer is not whole: " + entry.detail;
        return leak;
    }

    // `count` requests that `make` draws from the seed, sent to one echoing server.
    LeakTally sent_tally(unsigned seed, int count, TypedRequest (*make)(std::mt19937&, int)) {
        mount_request_tester();
        EchoServer server;
        LeakTally tally;
        if (server.raw().port() == 0) {
            ADD_FAILURE() << "no port free on both 127.0.0.1 and ::1";
            return tally;
        }
        std::mt19937 random(seed);
        for (int i = 0; i < count; ++i) {
            const TypedRequest r = make(random, server.raw().port());
            std::string example = r.method + " " + r.url;
            for (const auto& [name, value] : r.headers)
                example += "\n    " + name + ": " + value;
            if (!r.body.empty()) example += "\n    " + r.body;
            tally.add(r.forms, example, sent_leak(server.raw(), r));
        }
        return tally;
    }

    testing::TempDir dir_;
    std::unique_ptr<TestHost> host_;
};

constexpr int kRequestsPerForm = 60;

// A form of request, each tallied by itself.
struct Form {
    const char* name;
    unsigned seed;
    TypedRequest (*make)(std::mt19937&, int);
};

constexpr Form kForms[] = {
    {"PathTokens", 3301, path_token_request},
    {"QueryByName", 3307, query_request},
    {"Fragment", 3313, fragment_request},
    {"Header", 3319, header_request},
    {"NonAsciiHeader", 3323, non_ascii_header_request},
    {"Cookie", 3329, cookie_request},
    {"FormBody", 3331, form_body_request},
    {"JsonBody", 3343, json_body_request},
};

// The test's name says which form failed; its fields need not be printed.
void PrintTo(const Form& form, std::ostream* out) {
    *out << form.name;
}

class EachForm : public RequestTypedValuesSent, public ::testing::WithParamInterface<Form> {};

TEST_P(EachForm, NoTypedValueIsLoggedAndNoRecognisedSecretShown) {
    report(sent_tally(GetParam().seed, kRequestsPerForm, GetParam().make), "leaked");
}

INSTANTIATE_TEST_SUITE_P(RequestTypedValuesSent, EachForm, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             return std::string(info.param.name);
                         });

// The trigger panel POSTs the payload to the workflow's callback address: the payload's values and
// the address's signature stay out of the log (its entry names the workflow, not the address).
TEST_F(RequestTypedValuesSent, ATriggerPayloadIsKeptOutOfTheLog) {
    EchoServer server;
    ASSERT_NE(server.raw().port(), 0) << "no port free on both 127.0.0.1 and ::1";
    const std::string signature = "Zq3kT8wLm2pX9vB4nR7sY1cF6hJ0dG5aE8uK2oI4";
    testing::FakeAz az(testing::rules(testing::trigger_callback_rules(
        "order-intake", loopback(server.raw().port()) +
                            "/workflows/7f3a/triggers/manual/paths/invoke?api-version=2016-10-01"
                            "&sp=%2Ftriggers%2Fmanual%2Frun&sv=1.0&sig=" +
                            signature)));
    host_ = std::make_unique<TestHost>([this] {
        return ui::component(
            TriggerPanel,
            TriggerPanelProps{"order-intake", testing::trigger_app_config(), profile(), "", {}},
            "TriggerPanel");
    });
    host_->settle();
    std::mt19937 random(3347);
    LeakTally tally;
    for (int i = 0; i < kRequestsPerForm / 2; ++i) {
        TypedRequest r = json_body_request(random, server.raw().port());
        r.forms = {"trigger " + r.forms[1]};
        host_->input(one("trigger-editor"), r.body);
        const auto count = server.raw().count();
        const auto before = records::activity_snapshot().size();
        host_->click(testing::button_labelled(host_->dom(), "Send"));
        host_->settle();
        const auto log = records::activity_snapshot();
        std::string leak;
        if (server.raw().count() != count + 1 || log.size() != before + 1) {
            leak = "not sent";
        } else {
            const auto& entry = log.back();
            auto kept_out = testing::typed_body_values(server.raw().last());
            kept_out.insert(kept_out.end(), r.recognised.begin(), r.recognised.end());
            kept_out.push_back(signature);
            leak = leak_of(kept_out, {{"logged target", entry.target},
                                      {"logged answer", entry.detail},
                                      {"callback address",
                                       testing::text_with_class(host_->dom(), "trigger-url")}});
            if (leak.empty() && !entry.detail.ends_with("end of what came"))
                leak = "the logged answer is not whole: " + entry.detail;
        }
        tally.add(r.forms, r.body, leak);
    }
    report(tally, "leaked");
}

// Answers that break off inside the password a Basic Authorization carried, as the server
// announces more than it sends and closes: "admin2024x" after the user "admin", a shorter secret
// at its start, and "Passwörter2024" cut inside its "ö", after its first characters. The
// logged answer ends where the password starts, whatever part of it came.
TEST_F(RequestTypedValuesSent, AnAnswerCutInsideThePasswordLogsNoPartOfIt) {
    RawHttpServer server([](const RawRequest& request) {
        // "/cut/{n}": the user, and the password's first n bytes.
        const auto target = request.target();
        const std::size_t sent = std::stoul(std::string(target.substr(target.rfind('/') + 1)));
        testing::BasicCredentials credentials;
        for (const auto& header : request.headers()) {
            if (header.name == "Authorization")
                credentials = testing::basic_credentials(header.value).value_or(credentials);
        }
        const std::string told = "user: " + credentials.user + "\npassword: ";
        return testing::http_answer("HTTP/1.1 401 Unauthorized",
                                    told + credentials.password.substr(0, sent),
                                    told.size() + credentials.password.size() + 40);
    });
    ASSERT_NE(server.port(), 0) << "no port free on both 127.0.0.1 and ::1";
    mount_request_tester();
    struct Cut {
        std::string user_info;
        std::size_t sent;
    };
    std::vector<Cut> cuts;
    for (std::size_t sent = 1; sent < std::string("admin2024x").size(); ++sent)
        cuts.push_back({"admin:admin2024x", sent});
    // "Passw", then the first of the two bytes of "ö".
    for (std::size_t sent = 5; sent <= 7; ++sent)
        cuts.push_back({"ops:Passw%C3%B6rter2024", sent});
    for (const auto& cut : cuts) {
        TypedRequest r;
        r.url = "http://" + cut.user_info + "@127.0.0.1:" + std::to_string(server.port()) +
                "/cut/" + std::to_string(cut.sent);
        type(r);
        const auto [preview, entry] = send();
        const auto label = entry.detail.rfind("password: ");
        const std::string after = label == std::string::npos ? "" : entry.detail.substr(label + 10);
        EXPECT_TRUE(std::none_of(after.begin(), after.end(), testing::is_ascii_alnum))
            << cut.user_info << ", " << cut.sent << " bytes of the password: " << entry.detail;
        EXPECT_EQ(entry.detail.find("2024"), std::string::npos) << entry.detail;
    }
}

// A ~/.curlrc with "-i" would have curl print the answer's status line and headers before its
// body: the panel shows the body alone, and the log keeps it alone.
TEST_F(RequestTypedValuesSent, ACurlrcChangesNothingTheProgramReads) {
    RawHttpServer server([](const RawRequest&) {
        return testing::http_answer("HTTP/1.1 401 Unauthorized", "no key given");
    });
    ASSERT_NE(server.port(), 0) << "no port free on both 127.0.0.1 and ::1";
    const CurlHome home(dir_.path() / "home", "-i\n");
    mount_request_tester();
    TypedRequest r;
    r.url = loopback(server.port()) + "/api/orders";
    type(r);
    const auto [preview, entry] = send();
    EXPECT_EQ(testing::text_with_class(host_->dom(), "trigger-response-body"), "no key given");
    EXPECT_EQ(entry.detail, "no key given");
}

}  // namespace
}  // namespace zolm::features
