// The request tester's pure parts: the request curl is given, the preview with its masked keys,
// the status pill, the shown body, file stems, header edits, gateway names, shortened callback
// addresses and what of an address reaches the activity log.

#include "features/api_test/api_test_state.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "services/base64.hpp"

#include "../../support/markup_escapes.hpp"
#include "../../support/webhook_shapes.hpp"

namespace zolm::features {
namespace {

TEST(ApiTestRequest, TrimsUpperCasesAndAddsTheBodyOnlyWhereItBelongs) {
    using Headers = HeaderList;
    const struct {
        const char* what;
        std::string method;
        std::string url;
        Headers headers;
        std::string body;
        std::string sent_method;
        Headers sent_headers;
        std::optional<std::string> sent_body;
    } cases[] = {
        {"GET never carries a body", "get", "https://h/x", {}, "{}", "GET", {}, std::nullopt},
        {"HEAD neither", "head", "https://h/x", {}, "{}", "HEAD", {}, std::nullopt},
        {"a body gets a JSON content type",
         " post ",
         "https://h/x",
         {},
         "{}",
         "POST",
         {{"Content-Type", "application/json"}},
         "{}"},
        {"a given content type is kept, its name trimmed",
         "PUT",
         "https://h/x",
         {{" content-TYPE ", "text/plain"}},
         "a b",
         "PUT",
         {{"content-TYPE", "text/plain"}},
         "a b"},
        {"a blank name drops the pair; a blank value is sent as typed",
         "DELETE",
         "https://h/x",
         {{"  ", "lost"}, {"X-Blank", "   "}},
         "",
         "DELETE",
         {{"X-Blank", "   "}},
         std::nullopt},
        {"a body of blanks is no body",
         "POST",
         "https://h/x",
         {},
         "  \n ",
         "POST",
         {},
         std::nullopt},
        {"the body is sent untrimmed",
         "patch",
         "https://h/x",
         {},
         " {\"a\":1}\n",
         "PATCH",
         {{"Content-Type", "application/json"}},
         " {\"a\":1}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = api_test_request(c.method, c.url, c.headers, c.body);
        ASSERT_TRUE(request.ok()) << request.error();
        EXPECT_EQ(request.value().method, c.sent_method);
        EXPECT_EQ(request.value().headers, c.sent_headers);
        EXPECT_EQ(request.value().body, c.sent_body);
    }
    for (const std::string blank : {"", "   ", "\t\n"}) {
        auto request = api_test_request("GET", blank, {}, "");
        ASSERT_FALSE(request.ok());
        EXPECT_EQ(request.error(), "URL is empty");
    }
    EXPECT_EQ(api_test_request("GET", "  https://h/x ", {}, "").value().url, "https://h/x");
}

// A header curl may not send is refused by the row the panel shows it in, blank rows counted, and
// the refusal holds nothing typed into the request.
TEST(ApiTestRequest, AHeaderIsRefusedByItsRowNeverByWhatItHolds) {
    const std::string token = "eyJhbGciOiJIUzI1NiJ9.abcDEF123";
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string colon_or_blank = "a name may not hold ':' or a blank.";
    const struct {
        const char* what;
        HeaderList headers;
        std::string error;
    } cases[] = {
        {"a line pasted into the name",
         {{"Accept", "*/*"}, {"Authorization: Bearer " + token, ""}},
         "Refused to send: header 2: " + colon_or_blank},
        {"after a blank row, which is left out",
         {{" ", ""}, {"", "lost"}, {"Ocp-Apim-Subscription-Key: " + key, ""}},
         "Refused to send: header 3: " + colon_or_blank},
        {"a colon closing the name",
         {{"Authorization:", "Bearer " + token}},
         "Refused to send: header 1: " + colon_or_blank},
        {"a blank inside the name",
         {{"X-Functions-Key " + key, ""}},
         "Refused to send: header 1: " + colon_or_blank},
        {"a character no name holds",
         {{"Accept", "*/*"}, {"X(" + key + ")", "v"}},
         "Refused to send: header 2: a name is one word of letters, digits and "
         "!#$%&'*+-.^_`|~."},
        {"a line break in a value",
         {{"", ""}, {"X-Trace", "a"}, {"x-functions-key", key + "\r\nX-Other: " + token}},
         "Refused to send: header 3: its value holds a line break."},
        {"a key in the name box, the name in the value box",
         {{"Accept", "*/*"}, {"fedcba9876543210fedcba9876543210", "Ocp-Apim-Subscription-Key"}},
         "Refused to send: header 2: a name may not hold a key."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto request = api_test_request("GET", "https://h/x", c.headers, "");
        ASSERT_FALSE(request.ok());
        EXPECT_EQ(request.error(), c.error);
    }
}

TEST(CurlPreview, OneOptionPerLineWithSecretsMasked) {
    const struct {
        const char* what;
        std::string method;
        std::string url;
        HeaderList headers;
        std::string expected;
    } cases[] = {
        {"the first opening",
         "POST",
         "",
         {{"Content-Type", "application/json"}},
         "curl -X POST \\\n  -H \"Content-Type: application/json\" \\\n  <url>"},
        {"an empty method previews as POST; no headers",
         "",
         "https://h/x",
         {},
         "curl -X POST \\\n  https://h/x"},
        {"a method outside the list is shown as stored",
         "get",
         "https://h/x",
         {},
         "curl -X get \\\n  https://h/x"},
        {"blank names are left out, names and values as typed",
         "PUT",
         "https://h/a\"b",
         {{" ", "x"}, {" X-Test ", "   "}, {"Q", "say \"hi\""}},
         "curl -X PUT \\\n  -H \" X-Test :    \" \\\n  -H \"Q: say \"hi\"\" \\\n  https://h/a\"b"},
        {"an address curl cannot read, here for its blank, is not shown",
         "GET",
         "https://ops:pw@h/a b",
         {},
         "curl -X GET \\\n  <not a readable http(s) address>"},
        {"keys and tokens are masked",
         "GET",
         "https://h/x",
         {{"Ocp-Apim-Subscription-Key", "k-123"},
          {"authorization", "Bearer abc"},
          {"x-functions-key", "fk"},
          {"X-Api-Token", "t"},
          {"Accept", "text/plain"}},
         "curl -X GET \\\n  -H \"Ocp-Apim-Subscription-Key: ••••••••\" \\\n"
         "  -H \"authorization: ••••••••\" \\\n  -H \"x-functions-key: ••••••••\" \\\n"
         "  -H \"X-Api-Token: ••••••••\" \\\n  -H \"Accept: text/plain\" \\\n  https://h/x"},
        {"a signature and a function key in the address are masked",
         "POST",
         "https://h/api/x?api-version=1&sp=%2Frun&sig=S1gn&code=K3y#f",
         {},
         "curl -X POST \\\n  https://h/api/x?api-version=1&sp=%2Frun&sig=••••••••&code=••••••••#f"},
        {"names holding \"auth\"",
         "GET",
         "https://h/x",
         {{"X-ZUMO-AUTH", "zumoTOKEN123"}, {"Proxy-Authorization", "Basic dTpw"}},
         "curl -X GET \\\n  -H \"X-ZUMO-AUTH: ••••••••\" \\\n"
         "  -H \"Proxy-Authorization: ••••••••\" \\\n  https://h/x"},
        {"header lines pasted into the name: what follows the \":\" is masked",
         "GET",
         "https://h/x",
         {{"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.abcDEF123", ""},
          {"Ocp-Apim-Subscription-Key: 0123456789abcdef0123456789abcdef", ""},
          {"X-Note: pasted", "typed"}},
         "curl -X GET \\\n  -H \"Authorization: ••••••••: \" \\\n"
         "  -H \"Ocp-Apim-Subscription-Key: ••••••••: \" \\\n"
         "  -H \"X-Note: ••••••••: typed\" \\\n  https://h/x"},
        {"a header line pasted with a blank after the name: what follows the blank is masked",
         "GET",
         "https://h/x",
         {{" Authorization Bearer eyJhbGciOiJIUzI1NiJ9.abcDEF123", ""},
          {"X-Note\tmy-token-1 ", "visible"}},
         "curl -X GET \\\n  -H \" Authorization: ••••••••: \" \\\n"
         "  -H \"X-Note: ••••••••: visible\" \\\n  https://h/x"},
        {"the name before a \":\" decides whether the value is masked",
         "GET",
         "https://h/x",
         {{"Authorization:", "Bearer eyJhbGciOiJIUzI1NiJ9.abcDEF123"},
          {"X-Note:", "visible"},
          {"X-Note: my-token-1", "visible"}},
         "curl -X GET \\\n  -H \"Authorization:: ••••••••\" \\\n  -H \"X-Note:: visible\" \\\n"
         "  -H \"X-Note: ••••••••: visible\" \\\n  https://h/x"},
        {"a key in the path",
         "POST",
         "https://fa.example.org/api/HttpTrigger1&code=KEYabc123",
         {},
         "curl -X POST \\\n  https://fa.example.org/api/HttpTrigger1&code=••••••••"},
        {"an idempotency key and the digests of what is sent are no secrets; a key is",
         "PUT",
         "https://h/x",
         {{"Idempotency-Key", "0f8fad5b-d9cb-469f-a165-70867728950e"},
          {"Content-MD5", "Q2hlY2sgSW50ZWdyaXR5IQ=="},
          {"x-ms-content-sha256", "X48E9qOokqqrvdts8nOJRJN3OWDUoyWxBf7kbu9DBPE="},
          {"Digest", "sha-256=X48E9qOokqqrvdts8nOJRJN3OWDUoyWxBf7kbu9DBPE="},
          {"X-Request-Note", "X48E9qOokqqrvdts8nOJRJN3OWDUoyWxBf7kbu9DBPE="}},
         "curl -X PUT \\\n  -H \"Idempotency-Key: 0f8fad5b-d9cb-469f-a165-70867728950e\" \\\n"
         "  -H \"Content-MD5: Q2hlY2sgSW50ZWdyaXR5IQ==\" \\\n"
         "  -H \"x-ms-content-sha256: X48E9qOokqqrvdts8nOJRJN3OWDUoyWxBf7kbu9DBPE=\" \\\n"
         "  -H \"Digest: sha-256=X48E9qOokqqrvdts8nOJRJN3OWDUoyWxBf7kbu9DBPE=\" \\\n"
         "  -H \"X-Request-Note: ••••••••\" \\\n  https://h/x"},
        {"a country's code in the address is no key",
         "GET",
         "https://shop.contoso.com/countries?code=NL&page=2",
         {},
         "curl -X GET \\\n  https://shop.contoso.com/countries?code=NL&page=2"},
        {"a blank key is not hidden, so its warning makes sense",
         "GET",
         "https://h/x",
         {{"Authorization", ""}},
         "curl -X GET \\\n  -H \"Authorization: \" \\\n  https://h/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(curl_preview_text(c.method, c.url, c.headers), c.expected);
    }
}

// A header's name says its value is a secret by the one name test of the secret rule: keys,
// credentials, cookies and one-time codes do; a key's id, an idempotency key and a digest do not.
TEST(SecretHeader, ByTheNameTestOfTheSecretRule) {
    const struct {
        const char* name;
        bool secret;
    } cases[] = {
        {"Authorization", true},
        {"proxy-authorization", true},
        {"Ocp-Apim-Subscription-Key", true},
        {"X-FUNCTIONS-KEY", true},
        {"api-key", true},
        {"X-ZUMO-AUTH", true},
        {"Cookie", true},
        {"Set-Cookie", true},
        {"X-Otp", true},
        {"X-Auth-Token", true},
        {"Idempotency-Key", false},
        {"X-Key-Id", false},
        {"Content-MD5", false},
        {"x-ms-content-sha256", false},
        {"Digest", false},
        {"Accept", false},
        {"X-Correlation-Id", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_secret_header(c.name), c.secret) << c.name;
}

TEST(CurlPreview, EmptyValueWarningNamesInListOrder) {
    const HeaderList headers{{"X-Test", "   "}, {"", ""}, {"A", "v"}, {" B ", ""}, {"  ", " "}};
    EXPECT_EQ(empty_value_header_names(headers), (std::vector<std::string>{"X-Test", " B "}));
    EXPECT_TRUE(empty_value_header_names({{"A", "1"}}).empty());
    // A header line pasted into the name is named as the preview shows it.
    EXPECT_EQ(empty_value_header_names({{"Authorization: Bearer eyJabc", ""}, {"X-A:", " "}}),
              (std::vector<std::string>{"Authorization: ••••••••", "X-A:"}));
}

TEST(ResponseHelpers, StatusPillClasses) {
    const struct {
        std::uint16_t status;
        const char* expected;
    } cases[] = {
        {200, "trigger-status ok"},   {204, "trigger-status ok"},   {299, "trigger-status ok"},
        {0, "trigger-status error"},  {199, "trigger-status warn"}, {300, "trigger-status warn"},
        {404, "trigger-status warn"}, {500, "trigger-status warn"}, {1, "trigger-status warn"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(status_pill_class(c.status), c.expected) << c.status;
}

TEST(ResponseHelpers, PrettyJsonSortsMembersAndRefusesOtherText) {
    const struct {
        const char* what;
        std::string input;
        std::optional<std::string> expected;
    } cases[] = {
        {"members in key order, empty array", R"({"b":1,"a":[]})",
         "{\n  \"a\": [],\n  \"b\": 1\n}"},
        {"an array with trailing blanks", "[1,2]  \n", "[\n  1,\n  2\n]"},
        {"nested, bytes order", R"({"z":{"b":{},"B":"x"},"a":1e2})",
         "{\n  \"a\": 100.0,\n  \"z\": {\n    \"B\": \"x\",\n    \"b\": {}\n  }\n}"},
        {"escapes become characters", R"("caf\u00e9")", "\"café\""},
        {"not JSON", "OK", std::nullopt},
        {"two documents", "{} {}", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pretty_json_text(c.input), c.expected);
    }
}

// The three bodies that once froze or killed the panel: 100,000 arrays deep (the formatter's
// recursion), 2,000 deep in 4 KB (its indentation grows with the square of the depth) and a flat
// document whose formatted form is too large. None is formatted; each says why.
TEST(ResponseHelpers, ShownResponseFormatsWithinLimitsAndSaysWhyNot) {
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // Each element "1," becomes "  1,\n" on its own line.
    std::string flat = "[";
    while (flat.size() < kFormattedJsonLimit / 2)
        flat += "1,";
    flat += "0]";
    const struct {
        const char* what;
        azure::CurlResponse response;
        std::string body;
        std::optional<std::string> note;
        std::optional<std::string> failure;
    } cases[] = {
        {"JSON is formatted", {500, R"({"b":1,"a":2})"}, "{\n  \"a\": 2,\n  \"b\": 1\n}", {}},
        {"other text as received", {200, "<html>x</html>"}, "<html>x</html>", {}},
        {"512 deep is formatted", {200, nested(512)}, *pretty_json_text(nested(512)), {}},
        {"100,000 deep",
         {200, nested(100000)},
         nested(100000),
         "Shown as received, not formatted: nesting deeper than 512 levels."},
        {"2,000 deep",
         {200, nested(2000)},
         nested(2000),
         "Shown as received, not formatted: nesting deeper than 512 levels."},
        {"formatted too large",
         {200, flat},
         flat,
         "Shown as received, not formatted: formatted it would be larger than 1 MiB."},
        {"cut: as received",
         {200, "[1,2", 5000},
         "[1,2",
         "Only the first 256 KiB of the response is shown: 5000 more bytes were not read."},
        // A transfer that failed after the status: what came, as received, marked partial.
        {"closed early: as received",
         {200, R"({"a":1})", 0, 18, 7},
         R"({"a":1})",
         "Partial body: the transfer failed after 7 bytes; what came is shown as received.",
         "curl exit code 18: the connection closed before the whole body came"},
        {"time limit past the read limit",
         {200, "[1,2", 5000, 28, 5004},
         "[1,2",
         "Partial body: the transfer failed after 5004 bytes; the first 256 KiB are shown.",
         "curl exit code 28: the time limit passed before the whole answer came"},
        {"a reset connection",
         {500, "<html>", 0, 56, 6},
         "<html>",
         "Partial body: the transfer failed after 6 bytes; what came is shown as received.",
         "curl exit code 56: the connection failed before the whole answer came"},
        {"a code without a reading",
         {200, "x", 0, 99, 1},
         "x",
         "Partial body: the transfer failed after 1 byte; what came is shown as received.",
         "curl exit code 99"},
        {"ended by a signal",
         {200, "", 0, -1},
         "",
         "Partial body: the transfer failed after 0 bytes; what came is shown as received.",
         "curl was ended by a signal before the whole answer came"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = shown_response(c.response);
        EXPECT_EQ(shown.status, c.response.status);
        EXPECT_TRUE(shown.body == c.body);
        EXPECT_EQ(shown.note, c.note);
        EXPECT_EQ(shown.failure, c.failure);
    }
    // No answer: status 0, nothing partial, and why beside it, never the address.
    const struct {
        int exit_code;
        std::string failure;
    } no_answer[] = {
        {7, "curl exit code 7: could not connect to the server"},
        {6, "curl exit code 6: could not resolve the host"},
        {28, "curl exit code 28: the time limit passed before the whole answer came"},
        {35, "curl exit code 35: the TLS handshake failed"},
        {52, "curl exit code 52: the server closed the connection without answering"},
        {60, "curl exit code 60: the server's certificate could not be verified"},
        {-1, "curl was ended by a signal before the whole answer came"},
    };
    for (const auto& c : no_answer) {
        EXPECT_EQ(shown_response({0, "", 0, c.exit_code}),
                  (ShownResponse{0, "", std::nullopt, c.failure}))
            << c.exit_code;
    }
    EXPECT_EQ(pretty_json_text(nested(512)).value().size(), 2 * 512 * 512)
        << "1,023 lines indented by up to 1,022 spaces";
}

// How many bytes of a body that broke off came is counted from curl's output as it came: the
// bytes the lossy decoding widens and the white space the shown body drops before it count as
// they were received, whether the whole output was kept or only its head and tail.
TEST(ResponseHelpers, BytesThatCameAreCountedAsReceived) {
    const struct {
        const char* what;
        std::string body;
        std::string came;
    } cases[] = {
        {"bytes that are no UTF-8, then blanks", std::string(10, '\xFF') + "   ", "13 bytes"},
        {"blanks only", std::string(40, ' '), "40 bytes"},
        {"a character cut in two", "caf\xC3", "4 bytes"},
        {"plain text", "plain text", "10 bytes"},
        {"one byte", "x", "1 byte"},
        {"nothing", "", "0 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto whole = azure::read_curl_output(c.body + "\n200");
        whole.transfer_error = 18;
        EXPECT_EQ(received_bytes_text(whole), c.came);
        EXPECT_EQ(shown_response(whole).note, "Partial body: the transfer failed after " + c.came +
                                                  "; what came is shown as received.");
        // Past the read limit: the head, 5000 bytes left out, then the last 4 of the body.
        auto cut = azure::read_cut_curl_output(c.body, "tail\n200", 5000);
        cut.transfer_error = 28;
        const std::size_t all = c.body.size() + 5004;
        EXPECT_EQ(received_bytes_text(cut), std::to_string(all) + " bytes");
    }
}

TEST(ResponseHelpers, JsonFileStems) {
    const struct {
        std::string name;
        std::optional<std::string> stem;
    } cases[] = {
        {"B.json", "B"},         {"a.json", "a"},
        {"c.txt", std::nullopt}, {"x.JSON", std::nullopt},
        {".json", ""},           {"a b .json", "a b "},
        {"json", std::nullopt},  {"x.json.bak", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json_file_stem(c.name), c.stem) << c.name;
}

TEST(SetHeader, ReplacesTheFirstCaseInsensitiveMatchElseAppends) {
    const struct {
        const char* what;
        HeaderList before;
        HeaderList after;
    } cases[] = {
        {"lower-case name keeps its spelling",
         {{"Accept", "*"},
          {"ocp-apim-subscription-key", "old"},
          {"Ocp-Apim-Subscription-Key", "2"}},
         {{"Accept", "*"},
          {"ocp-apim-subscription-key", "new"},
          {"Ocp-Apim-Subscription-Key", "2"}}},
        {"appended last",
         {{"Accept", "*"}},
         {{"Accept", "*"}, {"Ocp-Apim-Subscription-Key", "new"}}},
        {"a stored leading space does not match",
         {{" Ocp-Apim-Subscription-Key", "old"}},
         {{" Ocp-Apim-Subscription-Key", "old"}, {"Ocp-Apim-Subscription-Key", "new"}}},
        {"empty list", {}, {{"Ocp-Apim-Subscription-Key", "new"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeaderList headers = c.before;
        set_header(headers, "Ocp-Apim-Subscription-Key", "new");
        EXPECT_EQ(headers, c.after);
    }
}

TEST(GatewayName, FromTheHostOfAGatewayAddress) {
    const struct {
        std::string url;
        std::optional<std::string> name;
    } cases[] = {
        {"https://orders.azure-api.net/orders/v1", "orders"},
        {"https://orders.azure-api.net", "orders"},
        {"https://eu.orders.azure-api.net/x", "eu.orders"},
        {"https://orders.azure-api.net:443/x", "orders"},
        {"https://ops:S3krPw99@contoso.azure-api.net/echo/resource", "contoso"},
        {" https://ops@contoso.azure-api.net", "contoso"},
        {"https://contoso.azure-api.net:/pa?ss@h.azure-api.net/", std::nullopt},
        {"https://ops:S3kr@h.example/?next=x.azure-api.net", std::nullopt},
        {"https://ORDERS.AZURE-API.NET/x", "orders"},
        {"https://ops:Pw9@Contoso.Azure-Api.NET/x", "contoso"},
        {"orders.azure-api.net/x", std::nullopt},
        {"https://orders.azure-api.net.evil.com/x", std::nullopt},
        {"https://.azure-api.net/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apim_name_from_url(c.url), c.name) << c.url;
}

TEST(CallbackUrl, ShortenedPastEightyCharacters) {
    const std::string eighty(80, 'a');
    EXPECT_EQ(shorten_callback_url(eighty), eighty);
    std::string long_url =
        std::string(40, 'h') + "MIDDLE" + std::string(5, 'm') + std::string(30, 't');
    ASSERT_EQ(long_url.size(), 81u);
    EXPECT_EQ(shorten_callback_url(long_url), std::string(40, 'h') + "..." + std::string(30, 't'));
    // Counted in characters: a cut never splits one.
    std::string wide;
    for (int i = 0; i < 81; ++i)
        wide += "é";
    std::string expected;
    for (int i = 0; i < 40; ++i)
        expected += "é";
    expected += "...";
    for (int i = 0; i < 30; ++i)
        expected += "é";
    EXPECT_EQ(shorten_callback_url(wide), expected);
}

// A server may echo the request into a non-2xx body, which the activity log keeps: the request's
// own secrets are masked there in every spelling it was sent in, and the body is capped.
TEST(LoggedBody, RequestSecretsMaskedAndCapped) {
    const std::string url = "https://bob:pa%24s@h/api/f?code=K%2Bey%3D%3D&sig=S1g&x=plain";
    const HeaderList headers{{"x-functions-key", " HDR-k3y "},
                             {"Authorization", "Bearer TOK-123"},
                             {"Accept", "text/plain"}};
    const std::string echoed =
        "code=K%2Bey%3D%3D code=K+ey== sig=S1g pass=pa$s pa%24s bob key=HDR-k3y "
        "auth=Bearer TOK-123 token=TOK-123 accept=text/plain x=plain";
    const auto secrets = request_secrets(read_request_address(url), headers);
    const std::string logged = body_for_log(echoed, secrets, BodyEnd::Whole);
    for (const char* secret :
         {"K%2Bey", "K+ey", "S1g", "pa$s", "pa%24s", "bob", "HDR-k3y", "TOK-123"}) {
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in " << logged;
    }
    for (const char* kept : {"text/plain", "x=plain"}) {
        EXPECT_NE(logged.find(kept), std::string::npos) << kept << " in " << logged;
    }

    const std::string long_body = std::string(kLoggedBodyLimit - 3, 'a') + "K+ey==" + "tail";
    EXPECT_EQ(body_for_log(long_body, secrets, BodyEnd::Whole),
              std::string(kLoggedBodyLimit - 3, 'a') + "••••••••… (7 more bytes not logged)")
        << "the cut ends inside a secret: what it keeps of it is masked";
    EXPECT_EQ(body_for_log("é", {}, BodyEnd::CutShort), "é");
    EXPECT_EQ(body_for_log("bob, pa/ss",
                           request_secrets(read_request_address("https://bob:pa%2Fss@h/x"), {}),
                           BodyEnd::Whole),
              "••••••••, ••••••••")
        << "a password with a \"/\" is masked whole, as sent and as written";

    // A key repeated in many parameters is one secret, looked for once.
    std::string repeated = "https://h/x?";
    for (int i = 0; i < 5000; ++i)
        repeated += "code=K3y&";
    EXPECT_EQ(request_secrets(read_request_address(repeated), {}), PackedTexts{"K3y"});
}

// What the request's headers carry that an echo may hold: a header line pasted into the name (its
// value whatever the name), a name holding "auth", and Basic credentials decoded to the user and
// the password, as written and percent-decoded; a pasted line's name decides only for the value
// box.
TEST(LoggedBody, PastedLinesNamesHoldingAuthAndDecodedBasicCredentialsAreMasked) {
    std::string unpadded = services::base64_encode("svc:Pr0xyPw");
    ASSERT_TRUE(unpadded.ends_with('='));
    unpadded.pop_back();
    const HeaderList headers{
        {"Authorization: Basic " + services::base64_encode("ops:S3kr%40Pw99"), ""},
        {"X-ZUMO-AUTH", "zumoTOKEN123"},
        {"Proxy-Authorization", "bAsIc " + unpadded},
        {"Ocp-Apim-Subscription-Key: 0123456789abcdef0123456789abcdef", ""},
        {"Authorization", "Basic not*base64"},
        {"X-Note:", "note-7"},
        {"X-Trace: pasted-trace-1", "trace-7"},
    };
    const std::string echoed =
        "user=ops pass=S3kr@Pw99 raw=S3kr%40Pw99 zumo=zumoTOKEN123 proxy=svc:Pr0xyPw "
        "key=0123456789abcdef0123456789abcdef bad=not*base64 trace=pasted-trace-1 "
        "note=note-7 trace=trace-7";
    const std::string logged = body_for_log(
        echoed, request_secrets(read_request_address("https://h/x"), headers), BodyEnd::Whole);
    for (const char* secret : {"S3kr", "zumoTOKEN", "svc", "Pr0xyPw", "0123456789abcdef",
                               "not*base64", "pasted-trace"}) {
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in " << logged;
    }
    // Short enough that no value typed of them is kept out whatever it holds; a short Basic user
    // is no secret.
    for (const char* kept : {"note=note-7", "trace=trace-7", "user=ops"}) {
        EXPECT_NE(logged.find(kept), std::string::npos) << kept << " in " << logged;
    }
}

// A body that stops short (the transfer broke off, the read limit cut it) or that the log's own
// cut ends never ends in a secret's first characters, however few, written plainly or with JSON
// escapes, an escape cut short included; a whole body ends as it ends.
TEST(LoggedBody, ABodyCutShortNeverEndsInTheStartOfASecret) {
    const std::vector<std::string> key{"KEYabc123"};
    const struct {
        const char* what;
        std::string body;
        std::vector<std::string> secrets;
        BodyEnd end;
        std::string logged;
    } cases[] = {
        {"inside a key", "echo code=KEYab", key, BodyEnd::CutShort, "echo code=••••••••"},
        {"one character of it", "echo code=K", key, BodyEnd::CutShort, "echo code=••••••••"},
        {"the whole key", "code=KEYabc123", key, BodyEnd::CutShort, "code=••••••••"},
        {"an end that begins no secret", "echo x", key, BodyEnd::CutShort, "echo x"},
        {"a whole body", "echo KEYab", key, BodyEnd::Whole, "echo KEYab"},
        {"the longest end that begins it", "xaaaa", {"aab"}, BodyEnd::CutShort, "xaa••••••••"},
        {"escaped",
         R"({"code":"K\u002Bey\/)",
         {"K+ey/1"},
         BodyEnd::CutShort,
         R"({"code":"••••••••)"},
        {"inside an escape",
         R"({"code":"K\u002)",
         {"K+ey"},
         BodyEnd::CutShort,
         R"({"code":"••••••••)"},
        {"an escape cut short that may begin one",
         R"({"n":"\u00)",
         {"+abc"},
         BodyEnd::CutShort,
         R"({"n":"••••••••)"},
        {"half a pair", R"(["\uD83D)", {"😀key"}, BodyEnd::CutShort, R"(["••••••••)"},
        {"the other half cut short",
         R"(["\uD83D\uDE)",
         {"😀key"},
         BodyEnd::CutShort,
         R"(["••••••••)"},
        {"a shorter secret at the start of a longer one, looked for in the answer as it came",
         "user=admin pass=admin2024",
         {"admin", "admin2024x"},
         BodyEnd::CutShort,
         "user=•••••••• pass=••••••••"},
        {"a character cut short, decoded lossily",
         "pass=P\xEF\xBF\xBD",
         {"P\xC3\xA4sswort"},
         BodyEnd::Whole,
         "pass=••••••••"},
        {"a percent escape cut short", "code=K%2", {"K+ey"}, BodyEnd::CutShort, "code=••••••••"},
        {"an escaped backslash is no escape cut short",
         R"(["a\\u00)",
         {"K+ey"},
         BodyEnd::CutShort,
         R"(["a\\u00)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(body_for_log(c.body, c.secrets, c.end), c.logged);
    }
    // The log's own cut, two characters into what begins the key.
    const std::string body = std::string(kLoggedBodyLimit - 2, 'x') + "KEYzz";
    EXPECT_EQ(body_for_log(body, key, BodyEnd::Whole),
              std::string(kLoggedBodyLimit - 2, 'x') + "••••••••… (3 more bytes not logged)");
}

// A body that stops short, or that the log's own cut ends, inside a secret of the server's own that
// only its start tells (its issuer's mark, its user information's ":" before the "@") is masked from
// the mark or the password's start to the cut; plain words and a port at a cut, and a whole body,
// stay.
TEST(LoggedBody, ACutInsideAServersOwnSecretMasksItFromItsStart) {
    const struct {
        std::string body;
        BodyEnd end;
        std::string logged;
    } cases[] = {
        {R"({"note":"ghp_A1b2C3d4E5)", BodyEnd::CutShort, R"({"note":"••••••••)"},
        {"stripe: sk_live_51HqLyj", BodyEnd::CutShort, "stripe: ••••••••"},
        {"slack=xoxb-1234-5678", BodyEnd::CutShort, "slack=••••••••"},
        {"aws AKIAIOSFODNN7", BodyEnd::CutShort, "aws ••••••••"},
        {"DATABASE_URL=postgres://app:Winter2024xy", BodyEnd::CutShort,
         "DATABASE_URL=postgres://app:••••••••"},
        {"proxy https://svc:Ab/cd", BodyEnd::CutShort, "proxy https://svc:••••••••"},
        {"see key-va", BodyEnd::CutShort, "see key-va"},
        {"the token ghp_", BodyEnd::CutShort, "the token ghp_"},
        {"at https://contoso.com:84", BodyEnd::CutShort, "at https://contoso.com:84"},
        {"at https://contoso.com:8443/ord", BodyEnd::CutShort, "at https://contoso.com:8443/ord"},
        {"at https://contoso.com/orders", BodyEnd::CutShort, "at https://contoso.com/orders"},
        {"Winter2024xy", BodyEnd::CutShort, "Winter2024xy"},
        {"note ghp_A1b2C3", BodyEnd::Whole, "note ghp_A1b2C3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(body_for_log(c.body, {}, c.end), c.logged);
    }
    // The log's own cut, inside a password the server wrote.
    const std::string kept(kLoggedBodyLimit - 28, 'x');
    const std::string rest = "@db.contoso.com:5432/orders";
    const std::string body = kept + " postgres://app:Winter2024xyzABCDEFGHIJ" + rest;
    const std::string logged = body_for_log(body, {}, BodyEnd::Whole);
    EXPECT_EQ(logged.find("Winter"), std::string::npos) << logged;
    EXPECT_TRUE(logged.starts_with(kept + " postgres://app:••••••••… (")) << logged;
}

// The text with each "{name}" of `form` replaced by its value.
std::string filled(std::string_view form,
                   const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text(form);
    for (const auto& [name, value] : values) {
        for (auto at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    }
    return text;
}

// A text as a JSON string holds it, without its quotes.
std::string json_escaped(std::string_view text) {
    const std::string quoted = nlohmann::json(std::string(text)).dump();
    return quoted.substr(1, quoted.size() - 2);
}

// A server that calls its own hook and answers with its HTTP client's error text quotes the hook's
// address: each shape of the webhook table and a signed storage address, in the error texts of
// Go's net/http, httpx, requests and urllib3, aiohttp, Spring's RestTemplate, Guzzle, reqwest and
// .NET's HttpClient (as its client factory logs a request), each as the client words it, answered
// as plain text, in a JSON error and on an HTML error page. The log holds no part of a key and
// keeps the client's words.
TEST(LoggedBody, AFailingClientsTextKeepsItsServersOwnKeysOut) {
    // "{url}" where a client writes the address, "{host}" and "{path}" where it writes them apart.
    const std::string_view clients[] = {
        "Post \"{url}\": dial tcp: lookup {host}: no such host",
        "Post \"{url}\": context deadline exceeded (Client.Timeout exceeded while awaiting "
        "headers)",
        "Client error '404 Not Found' for url '{url}'\nFor more information check: "
        "https://developer.mozilla.org/en-US/docs/Web/HTTP/Status/404",
        "404 Client Error: Not Found for url: {url}",
        "HTTPSConnectionPool(host='{host}', port=443): Max retries exceeded with url: {path} "
        "(Caused by NewConnectionError('<urllib3.connection.HTTPSConnection object at "
        "0x7f3a2c1d5e80>: Failed to establish a new connection: [Errno -2] Name or service not "
        "known'))",
        "404, message='Not Found', url=URL('{url}')",
        "404, message='Not Found', url='{url}'",
        "I/O error on POST request for \"{url}\": Connection refused",
        "Client error: `POST {url}` resulted in a `404 Not Found` response:\n"
        "{\"message\":\"Unknown hook\"}\n",
        "error sending request for url ({url})",
        "HTTP status client error (404 Not Found) for url ({url})",
        "Start processing HTTP request POST {url}",
    };
    // The answer as plain text (Go's http.Error), a JSON error and an HTML error page, and how
    // each writes a text.
    const struct {
        const char* what;
        std::string_view form;
        std::string (*written)(std::string_view);
    } answers[] = {
        {"plain text", "{text}\n", [](std::string_view text) { return std::string(text); }},
        {"JSON",
         R"({"timestamp":"2026-03-02T10:15:00.000+00:00","status":502,"error":"Bad Gateway",)"
         R"("message":"{text}","path":"/orders"})",
         json_escaped},
        {"HTML",
         "<!doctype html>\n<html><head><title>ConnectionError</title></head><body><h1>"
         "ConnectionError</h1><p>{text}</p></body></html>",
         zolm::testing::go_html_escaped},
    };
    auto addresses = zolm::testing::provider_addresses();
    addresses.push_back(
        {"a signed storage address",
         "https://stcontoso.blob.core.windows.net/hooks/in.json?sv=2022-11-02&sr=b&sp=r&"
         "sig=Xq7Lm2Rw9Rt4Vb8Nc3Jd6Jh1Gf5Sa0Ze2Yw4Ux6Tv8%2Bs%3D",
         {"Xq7Lm2Rw9Rt4Vb8Nc3Jd6Jh1Gf5Sa0Ze2Yw4Ux6Tv8%2Bs%3D"}});
    // A key whose letters read as a secret's name ("pw"): quoted before ":", it is an address's.
    addresses.push_back({"a Mattermost key that reads as a name",
                         "https://chat.contoso.com/hooks/k7pw3x9q2m5r8t1v4y6z0a2fab",
                         {"k7pw3x9q2m5r8t1v4y6z0a2fab"}});
    for (const auto& address : addresses) {
        SCOPED_TRACE(address.what);
        const auto authority = address.url.find("://") + 3;
        const auto path = address.url.find('/', authority);
        const std::string host = address.url.substr(authority, path - authority);
        for (const auto client : clients) {
            const std::string text = filled(
                client,
                {{"{url}", address.url}, {"{host}", host}, {"{path}", address.url.substr(path)}});
            for (const auto& answer : answers) {
                SCOPED_TRACE(answer.what);
                const std::string body = filled(answer.form, {{"{text}", answer.written(text)}});
                const std::string logged = body_for_log(body, {}, BodyEnd::Whole);
                // No eight characters of a key, where the rest of the address does not hold
                // them too.
                for (const auto& key : address.keys) {
                    const std::string rest = filled(address.url, {{key, ""}});
                    const std::size_t size = std::min<std::size_t>(key.size(), 8);
                    for (std::size_t at = 0; at + size <= key.size(); ++at) {
                        const std::string part = key.substr(at, size);
                        if (rest.find(part) != std::string::npos) continue;
                        ASSERT_EQ(logged.find(part), std::string::npos)
                            << part << " of " << key << " in " << logged;
                    }
                }
                // The client's words around the address stay.
                for (std::size_t at = 0; at < client.size();) {
                    const auto mark = std::min(client.find("{", at), client.size());
                    const auto end = std::min(client.find("}", mark), client.size());
                    const auto words = client.substr(at, mark - at);
                    EXPECT_NE(logged.find(answer.written(words)), std::string::npos)
                        << words << " in " << logged;
                    at = mark == client.size() ? mark : end + 1;
                }
            }
        }
    }
}

// A floor that needs no recognising: every value typed into the request of 8 characters or more
// (query and fragment values, header values but those of standard headers, cookies, each leaf of
// a JSON or form body) stays out of a logged answer, however the server wrote it out again; what
// the rule finds (a cookie, a body member or a header under a secret name) stays out at any
// length, and shorter ordinary values and standard headers stay.
TEST(LoggedBody, EveryLongValueTypedStaysOutHoweverItIsEchoed) {
    const std::string url =
        "https://h/api/orders?region=westeurope&page=2&api-key=k3y#frag=fragment-value";
    const HeaderList headers{
        {"Accept", "application/json"},
        {"X-Request-Id", "req-0123456789"},
        {"X-Short", "abc"},
        {"X-Pass", "pw1"},
        {"Cookie", "ARRAffinity=0123abcd9; lang=en; AppServiceAuthSession=Sess1on"},
        // Pasted from a document: a smart quote after the key.
        {"X-Note", "tail-ascii-run\xE2\x80\x9D"},
    };
    const std::string json_body =
        R"({"username":"ops","password":"pw2","order":{"id":12345678901,"lines":["first-line-text"]}})";
    const std::string form_body =
        "grant_type=client_credentials&client_secret=Qx~8Q&scope=https%3A%2F%2Fgraph%2F.default";
    const std::string echoed =
        // As written, parsed and written out again, JSON-escaped, and read as Latin-1.
        "region=westeurope region=west%65urope page=2 key=k3y frag=fragment%2Dvalue "
        "accept=application/json id=req-0123456789 short=abc pass=pw1 "
        "cookie ARRAffinity=0123abcd9 lang=en AppServiceAuthSession=Sess1on "
        "note=tail-ascii-run\xC3\xA2\xC2\x80\xC2\x9D "
        "user=ops password=pw2 id=12345678901 line=first\\u002Dline-text "
        "client_secret=Qx%7E8Q scope=https://graph/.default grant=client_credentials";
    // A body in another form the rule reads: a short secret in it stays out too.
    const std::string xml_body = "<login><user>ops</user><password>pw3</password></login>";
    const std::string xml_logged = body_for_log(
        "echo: pw3 ops", request_secrets(read_request_address(url), {}, xml_body), BodyEnd::Whole);
    EXPECT_EQ(xml_logged, "echo: •••••••• ops");
    for (const auto& body : {json_body, form_body}) {
        SCOPED_TRACE(body);
        const std::string logged = body_for_log(
            echoed, request_secrets(read_request_address(url), headers, body), BodyEnd::Whole);
        // A password and a client secret under their names are found in the answer too, whatever
        // the body held.
        for (const char* typed :
             {"westeurope", "west%65urope", "k3y", "fragment", "req-0123456789", "pw1", "0123abcd9",
              "Sess1on", "tail-ascii-run", "pw2", "Qx%7E8Q"}) {
            EXPECT_EQ(logged.find(typed), std::string::npos) << typed << " in " << logged;
        }
        for (const char* kept :
             {"page=2", "accept=application/json", "short=abc", "lang=en", "user=ops"}) {
            EXPECT_NE(logged.find(kept), std::string::npos) << kept << " in " << logged;
        }
        const bool json = body == json_body;
        for (const char* leaf : {"12345678901", "first\\u002Dline-text"}) {
            EXPECT_EQ(logged.find(leaf) == std::string::npos, json) << leaf << " in " << logged;
        }
        for (const char* leaf : {"https://graph/.default", "client_credentials"}) {
            EXPECT_EQ(logged.find(leaf) == std::string::npos, !json) << leaf << " in " << logged;
        }
    }
}

// A SOAP envelope whose WS-Security password holds "&", "<" and ">", written as character
// references; each of its words is shorter than 8 characters.
constexpr std::string_view kSoapBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:wsse=\"http://docs.oasis-open.org/"
    "wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\"><soap:Header><wsse:Security>"
    "<wsse:UsernameToken><wsse:Username>svc-orders</wsse:Username><wsse:Password>"
    "Ab1&amp;Cd2&#60;Ef3&#x3E;Gh4</wsse:Password></wsse:UsernameToken></wsse:Security>"
    "</soap:Header><soap:Body><GetOrder><Id>100234</Id></GetOrder></soap:Body></soap:Envelope>";

// What the request carried, as servers quote it back, with what the answer holds of its own kept:
// a short secret is masked where it is a word, never inside others (a Basic user "api", "Bearer
// test", a user "ops" and a password "o" leave "/api/test/", "api-version", "shops" and "hello"
// alone); a value past ASCII read as Latin-1, raw or JSON-escaped; the ends of a secret a JSON
// parser's error quotes; the values of a YAML document that starts with "---" or holds escaped
// scalars, of compact XML, of JSON after a byte-order mark or a comment and of JSON lines.
TEST(LoggedBody, TheFloorFindsWhatServersQuoteAndNoMore) {
    const struct {
        const char* what;
        HeaderList headers;
        std::string body;
        std::string answer;
        std::vector<std::string> masked;
        std::vector<std::string> kept;
    } cases[] = {
        {"a short Basic user and its password",
         {{"Authorization", "Basic " + services::base64_encode("api:Pw1-x")}},
         "",
         "GET /api/orders?api-version=2024-01-01 refused for api with password Pw1-x",
         {"Pw1-x"},
         {"/api/orders?api-version=2024-01-01", "for api with"}},
        {"short Bearer credentials",
         {{"Authorization", "Bearer test"}},
         "",
         "no route /api/test/items for Bearer test",
         {"Bearer test"},
         {"/api/test/items"}},
        {"a one-character password",
         {{"Content-Type", "application/json"}},
         R"({"user":"ops","password":"o"})",
         R"({"error":"hello shops, the password o is too short"})",
         {"password o "},
         {"hello shops", "too short"}},
        {"a value past ASCII read as Latin-1, raw",
         {{"X-Team",
           "Gr\xC3\xBC\xC3\x9F"
           "e2024"}},
         "",
         "team Gr\xC3\x83\xC2\xBC\xC3\x83\xC2\x9F"
         "e2024 unknown",
         {"2024"},
         {"team ", " unknown"}},
        {"a value past ASCII read as Latin-1, JSON-escaped",
         {{"X-Team",
           "Gr\xC3\xBC\xC3\x9F"
           "e2024"}},
         "",
         R"({"headers":{"X-Team":"Gr\u00c3\u00bc\u00c3\u009fe2024"}})",
         {"Gr\\u00c3", "2024"},
         {"X-Team"}},
        {"the end of a password before a trailing comma",
         {{"Content-Type", "application/json"}},
         R"({"username":"ops","password":"Winter2024!xyz",})",
         R"({"error":"Unexpected token '}', ...\"2024!xyz\",}\" is not valid JSON"})",
         {"2024!xyz"},
         {"Unexpected token", "is not valid JSON"}},
        {"YAML that starts with \"---\"",
         {{"Content-Type", "application/yaml"}},
         "---\nalerts:\n  webhook: https://webhook.site/7d1e4b2a-93c8-4f3e-a6b1-0c2d9e8f7a65\n"
         "  team: ops-team-northeurope\n",
         "alerts.webhook=https://webhook.site/7d1e4b2a-93c8-4f3e-a6b1-0c2d9e8f7a65 "
         "alerts.team=ops-team-northeurope",
         {"webhook.site", "ops-team-northeurope"},
         {"alerts.team="}},
        {"JSON after a byte-order mark",
         {{"Content-Type", "application/json"}},
         "\xEF\xBB\xBF"
         R"({"note":"Jos\u00e9-Geheimnis-2025"})",
         "note: Jos\xC3\xA9-Geheimnis-2025",
         {"Geheimnis", "u00e9"},
         {"note: "}},
        {"a WS-Security password written with character references, echoed decoded; the "
         "envelope's names are no values",
         {{"Content-Type", "application/soap+xml"}},
         std::string(kSoapBody),
         "The value 'Ab1&Cd2<Ef3>Gh4' is not valid for Password. Invalid username or password "
         "for UsernameToken 100234 in Security.",
         {"Ab1&Cd2", "Gh4"},
         {"The value '",
          "' is not valid for Password. Invalid username or password for "
          "UsernameToken 100234 in Security."}},
        {"the same, as System.Text.Json writes it",
         {{"Content-Type", "application/soap+xml"}},
         std::string(kSoapBody),
         R"({"title":"The value 'Ab1\u0026Cd2\u003CEf3\u003EGh4' is not valid.","status":400})",
         {"Ab1\\u0026", "Gh4"},
         {R"({"title":"The value ')", R"(' is not valid.","status":400})"}},
        {"the same, as written",
         {{"Content-Type", "application/soap+xml"}},
         std::string(kSoapBody),
         "<Fault><Reason>Ab1&amp;Cd2&lt;Ef3&gt;Gh4 rejected for svc-orders</Reason></Fault>",
         {"Ab1&amp;", "Gh4", "svc-orders"},
         {"<Fault><Reason>", " rejected for "}},
        {"a YAML manifest's keys are no values",
         {{"Content-Type", "application/yaml"}},
         "apiVersion: v1\nkind: Secret\nmetadata:\n  name: orders-db-credentials\n",
         "Secret \"orders-db-credentials\" is invalid: metadata.namespace is required for "
         "apiVersion v1, kind Secret",
         {"orders-db-credentials"},
         {"metadata.namespace is required for apiVersion v1, kind Secret"}},
        {"lenient JSON: a quote escaped, echoed escaped again or as it reads",
         {{"Content-Type", "application/json"}},
         "{\"user\": \"ops\", \"note\": \"Pa55\\\"w0rd!x\", // typed\n}",
         R"({"note":"Pa55\u0022w0rd!x"} and Pa55"w0rd!x)",
         {"w0rd"},
         {R"({"note":")", "and "}},
        {"lenient JSON: a \\u escape, echoed decoded",
         {{"Content-Type", "application/json"}},
         "{'note': 'caf\\u00e9-2024!x',}",
         "bad note caf\xC3\xA9-2024!x",
         {"2024!x"},
         {"bad note "}},
        {"YAML: quoted scalars' escapes undone, echoed decoded and as spelled",
         {{"Content-Type", "application/yaml"}},
         "password: \"Pa55\\\"w0rd!x\"\nnote: 'Sup3r''Secret'\ncity: \"caf\\u00e9-2024!x\"\n",
         "invalid: Pa55\"w0rd!x, Sup3r'Secret and caf\xC3\xA9-2024!x; as sent: Pa55\\\"w0rd!x "
         "Sup3r''Secret caf\\u00e9-2024!x",
         {"w0rd", "Sup3r", "2024!x"},
         {"invalid: ", "; as sent: "}},
        {"compact XML with a \"=\" in a text: its values are masked, its markup kept",
         {{"Content-Type", "application/xml"}},
         "<Order><Customer>ContosoLtd</Customer><PartnerRef>Kq7=Lm2Px9Wd</PartnerRef></Order>",
         "<Error><Field>PartnerRef</Field><Value>Kq7=Lm2Px9Wd</Value><Customer>ContosoLtd"
         "</Customer></Error>",
         {"Kq7=", "Lm2Px9Wd", "ContosoLtd"},
         {"<Error><Field>PartnerRef</Field><Value>", "<Customer>"}},
        {"JSON after a comment: a short password under its name",
         {{"Content-Type", "application/json"}},
         "// sign-in\n{\"user\": \"ops\", \"password\": \"pw4\"}",
         "rejected: pw4 for ops",
         {"pw4"},
         {"rejected: ", " for ops"}},
        {"JSON lines",
         {{"Content-Type", "application/x-ndjson"}},
         "{\"index\":{\"_id\":\"order-4711-x\"}}\n{\"note\":\"Jos\\u00e9-Geheimnis-2025\"}\n",
         "failed: order-4711-x (Jos\xC3\xA9-Geheimnis-2025), index and note",
         {"order-4711-x", "Geheimnis"},
         {"index and note"}},
        {"names decoded from their escapes one after the other: each value under its own",
         {{"Content-Type", "application/json"}},
         R"([{"p\u0061ss":"x1"},{"n\u0061me":"y1"},{"p\u0061ss":"x2"},{"n\u0061me":"y2"}])",
         "bad: x1, y1, x2, y2.",
         {"x1", "x2"},
         {"bad: ", ", y1, ", ", y2."}},
        {"YAML documents, each with a name read again",
         {{"Content-Type", "application/yaml"}},
         "---\npassword: o1\n---\npassword: o2\n---\nname: o3\n---\n\"p\\u0061ss\": o4\n---\n"
         "\"n\\u0061me\": o5\n---\nname: o6\n",
         "bad: o1 o2 o3 o4 o5 o6",
         {"o1", "o2", "o4"},
         {"bad: ", " o3 ", " o5 o6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string logged = body_for_log(
            c.answer, request_secrets(read_request_address("https://h/x"), c.headers, c.body),
            BodyEnd::Whole);
        for (const auto& masked : c.masked)
            EXPECT_EQ(logged.find(masked), std::string::npos) << masked << " in " << logged;
        for (const auto& kept : c.kept)
            EXPECT_NE(logged.find(kept), std::string::npos) << kept << " in " << logged;
    }
}

// A server that writes its answer in ISO-8859-1 (a servlet with no charset) sends a value past
// ASCII as its Latin-1 bytes, which decoding turns into U+FFFD each: they are found as those bytes
// before the answer is decoded, an end cut short inside them included, and a short secret only
// as a word.
TEST(LoggedBody, ValuesAnsweredInLatin1BytesAreMaskedBeforeDecoding) {
    const auto secrets = request_secrets(
        read_request_address("https://h/x?pin=p%C3%A4ssw%C3%B6rt!9"), {{"X-Pass",
                                                                        "\xC3\xA4"
                                                                        "b1"},
                                                                       {"X-Team",
                                                                        "Gr\xC3\xBC\xC3\x9F"
                                                                        "e2024"}});
    const struct {
        const char* what;
        std::string raw;
        BodyEnd end;
        std::string logged;
    } cases[] = {
        {"a value quoted", "For input string: \"p\xE4ssw\xF6rt!9\"", BodyEnd::Whole,
         "For input string: \"••••••••\""},
        {"white space before the body, as the body keeps none",
         "\n  team Gr\xFC\xDF"
         "e2024 unknown",
         BodyEnd::Whole, "team •••••••• unknown"},
        {"cut short inside it", "For input string: \"p\xE4ss", BodyEnd::CutShort,
         "For input string: \"••••••••"},
        {"a short secret as a word, not inside one",
         "pass \xE4"
         "b1, x\xE4"
         "b1y",
         BodyEnd::Whole,
         "pass ••••••••, x\xEF\xBF\xBD"
         "b1y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string decoded = to_utf8_lossy(c.raw);
        EXPECT_EQ(body_for_log(trim(decoded), secrets, c.end, c.raw), c.logged);
    }
}

// Past their budget, a request's needles are not looked for at all: the answer is left out of the
// log, which says why, rather than logged with what could not be masked. Many long values over a
// small alphabet, which share few starts, reach it; fewer stay within it and are masked.
TEST(LoggedBody, TooManyLongTypedValuesLeaveTheAnswerOut) {
    std::mt19937 random(71);
    const auto acgt = [&random](std::size_t size) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i)
            text += "ACGT"[std::uniform_int_distribution<int>(0, 3)(random)];
        return text;
    };
    std::vector<std::string> values;
    for (int i = 0; i < 400; ++i)
        values.push_back(acgt(1024));
    const std::string answer = "sequence " + values[7] + " rejected near " + acgt(900);
    const auto body_of = [&values](std::size_t count) {
        nlohmann::json body = nlohmann::json::array();
        for (std::size_t i = 0; i < count; ++i)
            body.push_back(values[i]);
        return body.dump();
    };
    const auto logged = [&](std::size_t count) {
        return body_for_log(
            answer, request_secrets(read_request_address("https://h/x"), {}, body_of(count)),
            BodyEnd::Whole);
    };
    EXPECT_EQ(logged(values.size()), kTooManyToMask);
    const std::string within = logged(100);
    EXPECT_TRUE(within.starts_with("sequence •••••••• rejected near ")) << within;
}

// A whole answer that is JSON is logged as JSON: an array, an object or a number under a secret
// name, and a typed secret echoed with its brackets and quotes, are masked token by token, inside
// the quotes of each string they take in, with the punctuation kept. An answer cut short is
// masked as text.
TEST(LoggedBody, AJsonAnswerIsLoggedAsJson) {
    const struct {
        const char* what;
        std::string body;
        std::string answer;
        BodyEnd end;
        std::string logged;
    } cases[] = {
        {"an array under a secret name", "", R"({"Password": ["x"]})", BodyEnd::Whole,
         R"({"Password": ["••••••••"]})"},
        {"a typed array echoed, and an element the server adds", R"({"Password": ["Kx9mLq2wPz"]})",
         R"({"user":"ops","Password":["Kx9mLq2wPz","second-one-77"],"n":1})", BodyEnd::Whole,
         R"({"user":"ops","Password":["••••••••","••••••••"],"n":1})"},
        {"numbers under secret names, alone and in an array", "",
         R"({"Password": 4711, "apiKey": [12345678, -1.5e3], "ok": true})", BodyEnd::Whole,
         R"({"Password": "••••••••", "apiKey": ["••••••••", "••••••••"], "ok": true})"},
        {"an escape inside a typed value's echo is masked whole",
         R"({"note": "Pa55\"w0rd\u00e9!x"})", R"({"error": "bad note Pa55\"w0rd\u00e9!x"})",
         BodyEnd::Whole, R"({"error": "bad note ••••••••"})"},
        {"a NUL, which the strict reader takes for the end, and an open string after it: no "
         "JSON, masked as text",
         "", std::string("{\"id\": 4711}\0\"open", 18), BodyEnd::Whole,
         std::string("{\"id\": 4711}\0\"open", 18)},
        {"cut short: masked as text, as any answer that is no JSON", "", R"({"Password": ["x"]})",
         BodyEnd::CutShort, R"({"Password": ••••••••})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto secrets = request_secrets(read_request_address("https://h/x"), {}, c.body);
        EXPECT_EQ(body_for_log(c.answer, secrets, c.end), c.logged);
    }

    // Documents of members under secret and plain names, each holding a string, a number, an
    // array or an object, echoed in the forms JSON writers give them: whatever they are masked
    // by, they are logged as JSON and no secret value of theirs reaches the log.
    std::mt19937 random(71);
    const auto pick = [&random](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };
    const auto secret_text = [&] {
        constexpr std::string_view kChars[] = {"a",  "Z", "7", "\"",       "\\",
                                               "/",  "-", " ", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                               "\n", "{", "]"};
        std::string text = "Sx";
        for (int i = 0; i < 10; ++i)
            text += kChars[pick(std::size(kChars))];
        return text;
    };
    for (int round = 0; round < 400; ++round) {
        constexpr const char* kSecretNames[] = {"Password", "apiKey", "client_secret", "token"};
        constexpr const char* kPlainNames[] = {"note", "id", "items", "region"};
        nlohmann::json document = nlohmann::json::object();
        std::vector<std::string> secret_values;
        for (int member = 0; member < 4; ++member) {
            const bool secret = pick(2) == 0;
            nlohmann::json value;
            const auto leaf = [&]() -> nlohmann::json {
                if (pick(3) == 0) return pick(100000) + 10000000;
                std::string text = secret ? secret_text() : "west-europe";
                if (secret) secret_values.push_back(text);
                return text;
            };
            switch (pick(3)) {
                case 0:
                    value = leaf();
                    break;
                case 1:
                    value = nlohmann::json::array({leaf(), leaf()});
                    break;
                default:
                    value = {{"inner", leaf()}, {"list", nlohmann::json::array({leaf()})}};
            }
            document[secret ? kSecretNames[pick(4)] : kPlainNames[pick(4)]] = value;
        }
        const bool typed = pick(2) == 0;
        const auto secrets =
            request_secrets(read_request_address("https://h/x"), {}, typed ? document.dump() : "");
        const std::string answer = document.dump(pick(2) == 0 ? -1 : 2, ' ', pick(2) == 0);
        const std::string logged = body_for_log(answer, secrets, BodyEnd::Whole);
        SCOPED_TRACE(answer);
        EXPECT_FALSE(nlohmann::json::parse(logged, nullptr, false).is_discarded()) << logged;
        for (const auto& value : secret_values) {
            for (const bool ascii : {false, true}) {
                const std::string written = nlohmann::json(value).dump(-1, ' ', ascii);
                EXPECT_EQ(logged.find(written.substr(1, written.size() - 2)), std::string::npos)
                    << logged;
            }
        }
    }
}

// A key typed into the name box is masked in the preview as one in the value box is; an
// ordinary name stays.
TEST(CurlPreview, AKeyInTheNameBoxIsMasked) {
    const HeaderList headers{{"fedcba9876543210fedcba9876543210", "Ocp-Apim-Subscription-Key"},
                             {"X-Request-Id", "r1"}};
    const std::string preview = curl_preview_text("GET", "https://h/x", headers);
    EXPECT_EQ(preview.find("fedcba98"), std::string::npos) << preview;
    EXPECT_NE(preview.find("-H \"••••••••: Ocp-Apim-Subscription-Key\""), std::string::npos)
        << preview;
    EXPECT_NE(preview.find("-H \"X-Request-Id: r1\""), std::string::npos) << preview;
}

// What the server writes of its own, which nobody typed, is masked where the app settings' rule
// finds it in the logged answer; the rest of the answer, its error code included, stays.
TEST(LoggedBody, SecretsOfTheServersOwnAreMasked) {
    const std::string sig = "r7Qk%2BXb9%2Fz0AbCdEfGhIjKlMnOpQrStUvWx%3D";
    const struct {
        const char* what;
        std::string answer;
        std::vector<std::string> hidden;
        std::vector<std::string> kept;
    } cases[] = {
        {"a redirect to a signed address",
         "Found. Redirecting to https://stexports.blob.core.windows.net/exports/orders.csv?"
         "sv=2022-11-02&se=2026-12-17T10%3A00%3A00Z&sr=b&sp=r&sig=" +
             sig,
         {sig, "r7Qk"},
         {"Found. Redirecting to https://stexports.blob.core.windows.net/exports/orders.csv?"}},
        {"an authorization code in a redirect page",
         "<p>You should be redirected automatically to the target URL: <a "
         "href=\"https://app.example.com/signin-oidc?code=0.AXoAq9Zk3nRt7LmB2wPx&amp;state=s1\">",
         {"0.AXoAq9Zk3nRt7LmB2wPx"},
         {"You should be redirected automatically", "https://app.example.com/signin-oidc?code="}},
        {"a password member, a password pair and Bearer credentials",
         R"({"error":{"code":"BadRequest","message":"rejected","password":"Hunter2-Wx9","conn":"Server=db;Password=Winter-77;","auth":"Bearer eyJhbGciOiJIUzI1NiJ9.e30.c2ln"}})",
         {"Hunter2-Wx9", "Winter-77", "eyJhbGciOiJIUzI1NiJ9"},
         {R"("code":"BadRequest")", "rejected"}},
        {"Service Bus credentials",
         "Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=Root;SharedAccessKey="
         "c2VjcmV0a2V5MTIzNDU2Nzg5MGFiY2RlZmdoaWprbG1ub3A= and SharedAccessSignature "
         "sr=ns&sig=QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo%3D&se=1&skn=Root",
         {"c2VjcmV0a2V5MTIz", "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo"},
         {"SharedAccessKeyName=Root"}},
        {"Azure Storage's refusal of a signature",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><Error><Code>AuthenticationFailed</Code>"
         "<Message>Server failed to authenticate the request.</Message></Error>",
         {},
         {"<Code>AuthenticationFailed</Code>", "Server failed to authenticate the request."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string logged = body_for_log(c.answer, {}, BodyEnd::Whole);
        for (const auto& hidden : c.hidden)
            EXPECT_EQ(logged.find(hidden), std::string::npos) << hidden << " in " << logged;
        for (const auto& kept : c.kept)
            EXPECT_NE(logged.find(kept), std::string::npos) << kept << " in " << logged;
    }
}

// A member named for the key of a type, an error, a message, a translation, an event, a cache entry,
// a group or a correlation holds an identifier, and a function's path holds its name: an answer of
// them is logged whole. A random value or a token under such a name, and a credential's key, are
// masked.
TEST(LoggedBody, KeysThatNameAMessageAndFunctionPathsAreLoggedWhole) {
    const std::string whole[] = {
        R"({"$id":"1","innerException":null,"message":"TF400813: The user is not authorized to )"
        R"(access this resource.","typeName":"Microsoft.TeamFoundation.Framework.Server.)"
        R"(UnauthorizedRequestException, Microsoft.TeamFoundation.Framework.Server",)"
        R"("typeKey":"UnauthorizedRequestException","errorCode":0,"eventId":3000})",
        R"({"errorKey":"orders.not_found","messageKey":"errors.order.missing",)"
        R"("i18nKey":"checkout.title","translationKey":"Orders.Title","eventKey":"OrderCreated",)"
        R"("cacheKey":"orders:42:summary","groupKey":"tenant-42",)"
        R"("correlationKey":"3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c"})",
        R"({"error":{"code":"ResourceNotFound","message":"The Resource )"
        R"('Microsoft.Web/sites/func-o/functions/HttpTrigger1' under resource group 'rg-prod' )"
        R"(was not found. For more details please go to https://aka.ms/ARMResourceNotFoundFix"}})",
        "The Resource 'Microsoft.Web/sites/func-o/functions/b2bImportTriggerLine' under resource "
        "group 'rg-prod' was not found.",
    };
    for (const auto& answer : whole)
        EXPECT_EQ(body_for_log(answer, {}, BodyEnd::Whole), answer);

    const struct {
        std::string answer;
        std::string hidden;
        std::string kept;
    } masked[] = {
        {R"({"typeKey":"UnauthorizedRequestException","cacheKey":"Kq7Lm2Px9Wd"})", "Kq7Lm2Px9Wd",
         R"("typeKey":"UnauthorizedRequestException")"},
        {R"({"eventKey":"ghp_SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA"})", "ghp_SigV8lS9W0Iaa0kp",
         R"("eventKey":)"},
        {R"({"groupKey":"0af7651916cd43dd8448eb211c80319c"})", "0af7651916cd43dd8448eb211c80319c",
         R"("groupKey":)"},
        {R"({"apiKey":"OrdersApiKey","typeKey":"OrdersApi"})", "OrdersApiKey",
         R"("typeKey":"OrdersApi")"},
    };
    for (const auto& c : masked) {
        const std::string logged = body_for_log(c.answer, {}, BodyEnd::Whole);
        EXPECT_EQ(logged.find(c.hidden), std::string::npos) << c.hidden << " in " << logged;
        EXPECT_NE(logged.find(c.kept), std::string::npos) << c.kept << " in " << logged;
    }
}

// The parameters of a signed address and an API that are public by design stay in a logged answer
// whatever their length; every other value typed as long does not.
TEST(LoggedBody, PublicParametersOfASignedAddressStay) {
    const std::string url =
        "https://h/workflows/w/triggers/manual/paths/invoke?api-version=2016-10-01&"
        "sp=%2Ftriggers%2Fmanual%2Frun&sv=1.0&se=2026-12-17T10%3A00%3A00Z&st=2026-12-16T10%3A00%"
        "3A00Z"
        "&spr=https%2Chttp&srt=sco&ss=bfqt&sr=container&sig=S1gnatureValue&orderRef=ORD-2024-"
        "000417";
    const auto secrets = request_secrets(read_request_address(url), {});
    for (const char* kept : {"2016-10-01", "/triggers/manual/run", "2026-12-17T10:00:00Z",
                             "2026-12-16T10%3A00%3A00Z", "https,http"}) {
        EXPECT_FALSE(std::find(secrets.begin(), secrets.end(), kept) != secrets.end()) << kept;
    }
    for (const char* hidden : {"S1gnatureValue", "ORD-2024-000417"}) {
        EXPECT_TRUE(std::find(secrets.begin(), secrets.end(), hidden) != secrets.end()) << hidden;
    }
}

}  // namespace
}  // namespace zolm::features
