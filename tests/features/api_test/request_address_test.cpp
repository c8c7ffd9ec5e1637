// One reading of a request's address, as the sending curl reads it: what the activity log keeps,
// what the panels show and which secrets a logged answer masks, for addresses typed with blanks
// around them, with a token for their user, with keys holding "+", with addresses inside their
// parameters (as written, percent-encoded, nested), with keys wherever they stand, and for
// addresses that are never sent; and the host it names.

#include "features/api_test/request_address.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "features/api_test/api_test_state.hpp"
#include "services/base64.hpp"

namespace zolm::features {
namespace {

bool has(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// An address and what its reading should give.
struct Reading {
    const char* what;
    std::string url;
    std::string logged;
    std::string shown;
    std::vector<std::string> secrets;  // among them; none a rule finds where empty
};

// The reading as expected, and an answer that echoes the address, as sent and percent-decoded,
// logged without any of its secrets.
void expect_reading(const Reading& c) {
    SCOPED_TRACE(c.what);
    const auto address = read_request_address(c.url);
    EXPECT_EQ(address.logged, c.logged);
    EXPECT_EQ(address.shown, c.shown);
    for (const auto& secret : c.secrets)
        EXPECT_TRUE(has(address.secrets, secret)) << secret;
    // Where the row names none, no rule found any: what is there is a value typed long enough to
    // be kept out whatever it holds.
    if (c.secrets.empty()) {
        for (const auto& secret : address.secrets)
            EXPECT_GE(secret.size(), kShortestTypedValueKeptOut) << secret;
    }
    const std::string echo = c.url + " " + percent_decode(c.url);
    const std::string logged = body_for_log(echo, request_secrets(address, {}), BodyEnd::Whole);
    for (const auto& secret : c.secrets)
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in " << logged;
}

TEST(RequestAddress, LoggedShownAndSecretsComeFromCurlsReading) {
    const std::string unreadable(kUnreadableAddress);
    const Reading cases[] = {
        {"a callback's signature",
         "https://h/invoke?api-version=1&sp=%2Ftriggers&sig=SECRET",
         "https://h/invoke",
         "https://h/invoke?api-version=1&sp=%2Ftriggers&sig=••••••••",
         {"SECRET"}},
        {"a function key and a fragment",
         "https://app.azurewebsites.net/api/f?code=KEY==#top",
         "https://app.azurewebsites.net/api/f",
         "https://app.azurewebsites.net/api/f?code=••••••••#top",
         {"KEY=="}},
        {"names that are no key",
         "https://h/x?signal=1&sig&codes=2",
         "https://h/x",
         "https://h/x?signal=1&sig&codes=2",
         {}},
        {"any letter case, an encoded name, the subscription key",
         "https://h/x?Code=Kx1&SIG=S1&c%6Fde=Ex1&Subscription-Key=A1",
         "https://h/x",
         "https://h/x?Code=••••••••&SIG=••••••••&c%6Fde=••••••••&Subscription-Key=••••••••",
         {"Kx1", "S1", "Ex1", "A1"}},
        {"a key in the fragment",
         "https://h/a@b?x=1#sig=2",
         "https://h/a@b",
         "https://h/a@b?x=1#sig=••••••••",
         {"2"}},
        {"user and password, encoded",
         "https://user:pa%40ss@h/x?code=Kx9&a=1",
         "https://h/x",
         "https://••••••••@h/x?code=••••••••&a=1",
         {"user", "pa%40ss", "pa@ss", services::base64_encode("user:pa@ss"), "Kx9"}},
        {"a blank before the address",
         " http://ops:S3krPw99@127.0.0.1:18931/api?code=KEYabc123",
         "http://127.0.0.1:18931/api",
         "http://••••••••@127.0.0.1:18931/api?code=••••••••",
         {"S3krPw99", services::base64_encode("ops:S3krPw99"), "KEYabc123"}},
        {"a tab and a no-break space before, blanks after",
         "\t\u00a0http://ops:S3krPw99@127.0.0.1:18931/api?code=KEYabc123 \u3000",
         "http://127.0.0.1:18931/api",
         "http://••••••••@127.0.0.1:18931/api?code=••••••••",
         {"S3krPw99", services::base64_encode("ops:S3krPw99"), "KEYabc123"}},
        {"a token for the user",
         "http://TOKENabc12345@fa.example.org/api",
         "http://fa.example.org/api",
         "http://••••••••@fa.example.org/api",
         {"TOKENabc12345", services::base64_encode("TOKENabc12345:")}},
        {"a token and an empty password",
         "http://TOKENabc12345:@fa.example.org/api",
         "http://fa.example.org/api",
         "http://••••••••@fa.example.org/api",
         {"TOKENabc12345", services::base64_encode("TOKENabc12345:")}},
        {"a password alone",
         "http://:Pw9only@h/x",
         "http://h/x",
         "http://••••••••@h/x",
         {"Pw9only", services::base64_encode(":Pw9only")}},
        {"an address with its password in a parameter",
         "https://h/x?next=http://u2:P2secret9@h2/x&code=Kx9",
         "https://h/x",
         "https://h/x?next=••••••••&code=••••••••",
         {"P2secret9", "u2", "http://u2:P2secret9@h2/x", "Kx9"}},
        {"an encoded address with a signature in a parameter",
         "https://h/x?next=http%3A%2F%2Fh2%2F%3Fsig%3DSIGabc123&x=1",
         "https://h/x",
         "https://h/x?next=••••••••&x=1",
         {"SIGabc123", "http%3A%2F%2Fh2%2F%3Fsig%3DSIGabc123", "http://h2/?sig=SIGabc123"}},
        {"an address in a parameter with a key of its own, its \"?\" read as it stands",
         "https://h/x?next=https://o/cb?code=Kx9",
         "https://h/x",
         "https://h/x?next=https://o/cb?code=••••••••",
         {"Kx9"}},
        {"an address in a parameter with nothing secret",
         "https://h/x?redirect=https://other.contoso.com/cb%3Fx%3D1&y=2",
         "https://h/x",
         "https://h/x?redirect=https://other.contoso.com/cb%3Fx%3D1&y=2",
         {}},
        {"an address in a parameter that curl cannot read",
         "https://h/x?next=http://u:p/ss@word@h2/",
         "https://h/x",
         "https://h/x?next=••••••••",
         {"http://u:p/ss@word@h2/"}},
        {"a key holding \"+\", \"/\" and \"=\"",
         "https://h/x?code=KEYab+c1/2%3D=",
         "https://h/x",
         "https://h/x?code=••••••••",
         {"KEYab+c1/2%3D=", "KEYab+c1/2==", "KEYab c1/2=="}},
        {"e-mail addresses are no user information",
         "http://[::1]:7071/api/orders?email=ops@contoso.com&code=Fk9xQ2mZ7w",
         "http://[::1]:7071/api/orders",
         "http://[::1]:7071/api/orders?email=ops@contoso.com&code=••••••••",
         {"Fk9xQ2mZ7w"}},
        {"a zone in brackets",
         "http://[fe80::1%25eth0]:7071/api?sig=S",
         "http://[fe80::1%25eth0]:7071/api",
         "http://[fe80::1%25eth0]:7071/api?sig=••••••••",
         {"S"}},
        {"an empty port and no \"@\"",
         "https://fa.example.org:/api/orders?code=Kx9",
         "https://fa.example.org/api/orders",
         "https://fa.example.org/api/orders?code=••••••••",
         {"Kx9"}},
        {"a port and an \"@\" in the query",
         "https://h:8443/?mail=a:b@c&sig=S",
         "https://h:8443/",
         "https://h:8443/?mail=a:b@c&sig=••••••••",
         {"S"}},
        {"brackets, an empty port and an \"@\"",
         "http://[::1]:/api?next=/x@y&code=Kx9",
         "http://[::1]/api",
         "http://[::1]/api?next=/x@y&code=••••••••",
         {"Kx9"}},
        // Read as curl reads them, these may be a password with a raw "/", "?" or "#".
        {"a password that starts with \"/\", to curl an empty port and a path",
         "https://ops:/Pw9lead@fa.example.org:7071/api?code=Kx9",
         "https://••••••••",
         "https://••••••••",
         {"/Pw9lead", "Kx9"}},
        {"digits and a \"/\", to curl a port and a path",
         "https://ops:4711/Pw9x@fa:7071/x",
         "https://••••••••",
         "https://••••••••",
         {"/Pw9x"}},
        {"a \"?\" and a \"#\", to curl a query and a fragment",
         "https://ops:/Pw9?x#y@fa:7071/api?code=Kx9",
         "https://••••••••",
         "https://••••••••",
         {"/Pw9?x#y"}},
        {"an empty port and an e-mail address",
         "https://fa.example.org:/api?email=a@b&code=Kx9",
         "https://••••••••",
         "https://••••••••",
         {"Kx9"}},
        {"a port and an \"@\" in the path",
         "https://h:8443/users/a:b@c",
         "https://••••••••",
         "https://••••••••",
         {"/users/a:b"}},
        {"a port followed by \"#\" and a password's \"@\"",
         "http://admin:2024#Winter@host/api",
         "http://••••••••",
         "http://••••••••",
         {"admin", "2024#Winter", "#Winter"}},
        {"a port followed by \"?\" and a password's \"@\"",
         "http://admin:2024?Winter@host/api?code=Kx9",
         "http://••••••••",
         "http://••••••••",
         {"2024?Winter", "?Winter", "Kx9"}},
        {"an e-mail address in the query after a path and a port",
         "http://h:7071/api/orders?email=ops@contoso.com",
         "http://h:7071/api/orders",
         "http://h:7071/api/orders?email=ops@contoso.com",
         {}},
        {"the scheme in capitals, dot segments",
         "HTTPS://H.example.org/A/../B?code=Kx9",
         "https://H.example.org/B",
         "https://H.example.org/B?code=••••••••",
         {"Kx9"}},
        // Never sent: nothing of them is logged or shown.
        {"a scheme without its colon",
         "https//ops:S3krPw99@fa.example.org/api/orders?code=Kx9",
         unreadable,
         unreadable,
         {}},
        {"no scheme", "//ops:S3krPw98@127.0.0.1:18799/api", unreadable, unreadable, {}},
        {"another scheme", "ftp://ops:Pw9@h/x", unreadable, unreadable, {}},
        {"a password with a raw \"?\"", "https://user:p?ss@host/x", unreadable, unreadable, {}},
        {"a blank inside", "https://h/a b?code=Kx9", unreadable, unreadable, {}},
        {"nothing", " \t", "", "", {}},
    };
    for (const auto& c : cases)
        expect_reading(c);
}

// A key is a key wherever "name=" stands after the start, "?", "&", ";", "#" or "/": in the path
// (written there by a slip), inside any parameter's value, and in what a value or a path segment
// reads once percent-decoded. Its value, up to the next such boundary ("/" in a path, not in a
// query), is masked in the log and the preview; one found only decoded masks the whole value or
// segment it stands in.
TEST(RequestAddress, AKeyIsAKeyWhereverItStands) {
    const Reading cases[] = {
        {"an inner address's encoded query cut off by a raw \"?\"",
         "https://www.google.com/url?q=http://h2.example/api/x?code%3DKEYabc123%26clientId%3D"
         "default&sa=D",
         "https://www.google.com/url",
         "https://www.google.com/url?q=http://h2.example/api/x?••••••••&sa=D",
         {"KEYabc123", "code%3DKEYabc123%26clientId%3Ddefault"}},
        {"a relative address, encoded",
         "https://fa.example.org/.auth/login/aad/callback?post_login_redirect_uri=%2Fapi%2F"
         "HttpTrigger1%3Fcode%3DKEYabc123",
         "https://fa.example.org/.auth/login/aad/callback",
         "https://fa.example.org/.auth/login/aad/callback?post_login_redirect_uri=••••••••",
         {"KEYabc123", "/api/HttpTrigger1?code=KEYabc123"}},
        {"a raw path, its query encoded",
         "https://h/login?returnUrl=/hooks/x%3Fsig%3DSIGabc123",
         "https://h/login",
         "https://h/login?returnUrl=••••••••",
         {"SIGabc123"}},
        {"a host without a scheme, encoded",
         "https://h/login?next=h2.example%2Fcb%3Fsig%3DSIGabc123",
         "https://h/login",
         "https://h/login?next=••••••••",
         {"SIGabc123"}},
        {"encoded twice",
         "https://h/login?next=%252Fcb%253FSubscription-Key%253DSUBabc123",
         "https://h/login",
         "https://h/login?next=••••••••",
         {"SUBabc123"}},
        {"a parameter without \"=\" that holds one encoded",
         "https://h/x?a=1&x%3Fcode%3DKEYabc123",
         "https://h/x",
         "https://h/x?a=1&••••••••",
         {"KEYabc123"}},
        {"after a \"/\" inside a value, which ends it only in a path; the rule then takes the "
         "whole value for a secret",
         "https://h/x?next=/cb/code=KEYab/c9==&y=1",
         "https://h/x",
         "https://h/x?next=••••••••&y=1",
         {"KEYab/c9==", "KEYab", "/cb/code=KEYab/c9=="}},
        {"after a \";\" and a \"#\"",
         "https://h/x?a=1;sig=SIGabc123#x=2;Code=KEYabc123",
         "https://h/x",
         "https://h/x?a=1;sig=••••••••#x=2;Code=••••••••",
         {"SIGabc123", "KEYabc123"}},
        {"a \"/\" in a key's value in the query",
         "https://h/x?code=ab/cd==&y=1",
         "https://h/x",
         "https://h/x?code=••••••••&y=1",
         {"ab/cd=="}},
        {"in the path after \"&\", by a slip",
         "https://fa.example.org/api/HttpTrigger1&code=KEYabc123",
         "https://fa.example.org/api/HttpTrigger1&code=••••••••",
         "https://fa.example.org/api/HttpTrigger1&code=••••••••",
         {"KEYabc123"}},
        {"in the path as a segment, \"/\" ending it, the name encoded; after a \";\" a path "
         "parameter, which the log leaves out",
         "https://h/api/c%6Fde=KEYabc123/orders;sig=SIGabc123?x=1",
         "https://h/api/c%6Fde=••••••••/orders",
         "https://h/api/c%6Fde=••••••••/orders;sig=••••••••?x=1",
         {"KEYabc123", "SIGabc123"}},
        {"a path segment that holds a key once decoded is masked whole",
         "https://h/api/HttpTrigger1%3Fcode%3DKEYabc123/x",
         "https://h/api/••••••••/x",
         "https://h/api/••••••••/x",
         {"KEYabc123", "HttpTrigger1%3Fcode%3DKEYabc123", "HttpTrigger1?code=KEYabc123"}},
        {"names that are no key, wherever they stand",
         "https://h/codes=1/x&signal=2?next=/cb/signals=3&mycode=4",
         "https://h/codes=1/x&signal=2",
         "https://h/codes=1/x&signal=2?next=/cb/signals=3&mycode=4",
         {}},
    };
    for (const auto& c : cases)
        expect_reading(c);
}

// A session kept in the path is a secret whatever its name: every path parameter after ";" (as
// Tomcat and Jetty write a session id, or a token) and ASP.NET's cookieless segment are left out
// of the log, masked in the preview and masked in an echo, each at any length.
TEST(RequestAddress, SessionIdsInThePathAreLeftOutOfTheLog) {
    const Reading cases[] = {
        {"Tomcat's session id",
         "https://h/shop/cart;jsessionid=6F3A9C1B2D4E5F60718293A4B5C6D7E8?item=4",
         "https://h/shop/cart",
         "https://h/shop/cart;jsessionid=••••••••?item=4",
         {"6F3A9C1B2D4E5F60718293A4B5C6D7E8"}},
        {"Jetty's, in a segment before the last",
         "https://h/app;JSESSIONID=node0abc123xyz.node0/orders",
         "https://h/app/orders",
         "https://h/app;JSESSIONID=••••••••/orders",
         {"node0abc123xyz.node0"}},
        {"a short sid and a token, two parameters in a segment, each value masked",
         "https://h/api/x;sid=a1b2;token=T0k",
         "https://h/api/x",
         "https://h/api/x;sid=••••••••;token=••••••••",
         {"a1b2", "T0k"}},
        {"ASP.NET's cookieless segment",
         "https://h/(S(lit3py55t21z5v55vlm25s55))/default.aspx",
         "https://h/default.aspx",
         "https://h/(S(••••••••))/default.aspx",
         {"lit3py55t21z5v55vlm25s55"}},
        {"a cookieless segment of several ids, last in the path",
         "https://h/app/(A(anon1234)S(sess5678)F(ticket90))",
         "https://h/app",
         "https://h/app/(A(••••••••)S(••••••••)F(••••••••))",
         {"anon1234", "sess5678", "ticket90"}},
        {"brackets that are no cookieless segment",
         "https://h/v1/(draft)/x",
         "https://h/v1/(draft)/x",
         "https://h/v1/(draft)/x",
         {}},
    };
    for (const auto& c : cases)
        expect_reading(c);
}

// Past the keys, the app settings' rule reads every parameter (its name as a setting's name, its
// value as a setting's value, both percent-decoded) and every path segment (a token in it, as a
// webhook's address carries one): what it finds is masked in the preview and, in the path, in the
// log, while plain paths stay in the log whole.
TEST(RequestAddress, TheSettingsRuleFindsSecretParametersAndTokenSegments) {
    const std::string token = "AbCdEfGhIjKlMnOpQrStUvWx";
    const std::string guid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const Reading cases[] = {
        {"an Automation webhook's token",
         "https://s1.webhook.we.azure-automation.net/webhooks?token=AbC%2bdEf123",
         "https://s1.webhook.we.azure-automation.net/webhooks",
         "https://s1.webhook.we.azure-automation.net/webhooks?token=••••••••",
         {"AbC%2bdEf123", "AbC+dEf123"}},
        {"Event Grid's key and token, and other names of a secret",
         "https://t.eventgrid.azure.net/api/events?aeg-sas-key=k1&aeg-sas-token=t1&api-key=a1&"
         "apikey=a2&access_token=a3&client_secret=c1&password=p1&region=we",
         "https://t.eventgrid.azure.net/api/events",
         "https://t.eventgrid.azure.net/api/events?aeg-sas-key=••••••••&aeg-sas-token=••••••••&"
         "api-key=••••••••&apikey=••••••••&access_token=••••••••&client_secret=••••••••&"
         "password=••••••••&region=we",
         {"k1", "t1", "a1", "a2", "a3", "c1", "p1"}},
        {"a token under a plain name, in the fragment",
         "https://h/x#state=" + token,
         "https://h/x",
         "https://h/x#state=••••••••",
         {token}},
        {"a Slack webhook",
         "https://hooks.slack.com/services/T0A1B2C3D/B0A1B2C3D/" + token,
         "https://hooks.slack.com/services/T0A1B2C3D/B0A1B2C3D/••••••••",
         "https://hooks.slack.com/services/T0A1B2C3D/B0A1B2C3D/••••••••",
         {token}},
        {"a Teams webhook: the hex key, not the GUIDs",
         "https://contoso.webhook.office.com/webhookb2/" + guid + "@" + guid +
             "/IncomingWebhook/0123456789abcdef0123456789abcdef/" + guid,
         "https://contoso.webhook.office.com/webhookb2/" + guid + "@" + guid +
             "/IncomingWebhook/••••••••/" + guid,
         "https://contoso.webhook.office.com/webhookb2/" + guid + "@" + guid +
             "/IncomingWebhook/••••••••/" + guid,
         {"0123456789abcdef0123456789abcdef"}},
        {"a bot's token beside its id",
         "https://api.telegram.org/bot123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw/sendMessage",
         "https://api.telegram.org/••••••••/sendMessage",
         "https://api.telegram.org/••••••••/sendMessage",
         {"bot123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw"}},
        {"plain paths and values stay",
         "https://h/api/orders/12345678/OrdersV2-IntegrationEvents/lines?page=2&q=" + guid,
         "https://h/api/orders/12345678/OrdersV2-IntegrationEvents/lines",
         "https://h/api/orders/12345678/OrdersV2-IntegrationEvents/lines?page=2&q=" + guid,
         {guid}},
    };
    for (const auto& c : cases)
        expect_reading(c);
}

// "code" names a Function's key, long and random, but also a country's, a product's or an error's
// code: the app settings' rule says which its value is, and a plain code is shown in the preview
// and kept in a logged answer that echoes it, wherever it stands there.
TEST(RequestAddress, ACodeIsAKeyWhereTheSettingsRuleTakesItsValueForOne) {
    const std::string function_key = "Xq9vL2mR7tK4wP8sN3bF6hJ1yC5dG0aZeU4iO7nM2qW9rT3xAA==";
    const Reading cases[] = {
        {"a country's code",
         "https://shop.contoso.com/countries?code=NL&page=2",
         "https://shop.contoso.com/countries",
         "https://shop.contoso.com/countries?code=NL&page=2",
         {}},
        {"a discount's code",
         "https://shop.contoso.com/cart?code=SUMMER2025",
         "https://shop.contoso.com/cart",
         "https://shop.contoso.com/cart?code=SUMMER2025",
         {}},
        {"an error's code",
         "https://login.microsoftonline.com/error?code=7000215",
         "https://login.microsoftonline.com/error",
         "https://login.microsoftonline.com/error?code=7000215",
         {}},
        {"a Function's key",
         "https://fn-orders.azurewebsites.net/api/Orders?code=" + function_key,
         "https://fn-orders.azurewebsites.net/api/Orders",
         "https://fn-orders.azurewebsites.net/api/Orders?code=••••••••",
         {function_key}},
        {"letters that change case as random text does",
         "https://h/x?code=KyWqMLqOSbv",
         "https://h/x",
         "https://h/x?code=••••••••",
         {"KyWqMLqOSbv"}},
    };
    for (const auto& c : cases)
        expect_reading(c);
    const auto address = read_request_address("https://shop.contoso.com/countries?code=NL");
    const std::string answer =
        "<p>Country NL is not served.</p><a href=\"https://shop.contoso.com/countries?code=NL\">"
        "Countries</a> or ?code=NL later";
    EXPECT_EQ(body_for_log(answer, request_secrets(address, {}), BodyEnd::Whole), answer);
}

// One-case hex digits as many as a key has are a key in a path segment, but after a segment that
// says what kind of id they are (a workflow's, a run's, an instance's, a commit's, a Key Vault
// object's version after its name) they are that id; a file's name made of words is no token. A
// key by a webhook's shape, and hex digits where nothing says what they are, stay masked.
TEST(RequestAddress, AnIdAfterTheSegmentThatSaysItsKindIsShown) {
    const std::string hex = "8b7c2f1e9d0a4c3b5e6f7a8b9c0d1e2f";
    const std::string commit = "3f2b8c1e9d0a4c3b5e6f7a8b9c0d1e2f3a4b5c6d";
    const std::string key = "Xq9vL2mR7tK4wP8sN3bF6hJ1yC5dG0aZeU4iO7nM2qW9rT3xAA==";
    const std::string run = "08585013417155355473473036511CU47";
    const Reading cases[] = {
        {"a Logic App's workflow and run",
         "https://prod-00.westeurope.logic.azure.com/workflows/" + hex + "/runs/" + run +
             "?api-version=2016-10-01",
         "https://prod-00.westeurope.logic.azure.com/workflows/" + hex + "/runs/" + run,
         "https://prod-00.westeurope.logic.azure.com/workflows/" + hex + "/runs/" + run +
             "?api-version=2016-10-01",
         {}},
        {"a Logic App's callback: the workflow shown, its signature masked",
         "https://prod-00.westeurope.logic.azure.com:443/Workflows/" + hex +
             "/triggers/manual/paths/invoke?api-version=2016-10-01&sp=%2Ftriggers%2Fmanual%2Frun"
             "&sv=1.0&sig=" +
             key,
         "https://prod-00.westeurope.logic.azure.com:443/Workflows/" + hex +
             "/triggers/manual/paths/invoke",
         "https://prod-00.westeurope.logic.azure.com:443/Workflows/" + hex +
             "/triggers/manual/paths/invoke?api-version=2016-10-01&sp=%2Ftriggers%2Fmanual%2Frun"
             "&sv=1.0&sig=••••••••",
         {key}},
        {"a Durable Functions instance",
         "https://fa.example.org/runtime/webhooks/durabletask/instances/" + hex +
             "?taskHub=OrdersHub&connection=Storage&code=" + key,
         "https://fa.example.org/runtime/webhooks/durabletask/instances/" + hex,
         "https://fa.example.org/runtime/webhooks/durabletask/instances/" + hex +
             "?taskHub=OrdersHub&connection=Storage&code=••••••••",
         {key}},
        {"a Key Vault secret's version",
         "https://kv-orders.vault.azure.net/secrets/DbPassword/" + hex + "?api-version=7.4",
         "https://kv-orders.vault.azure.net/secrets/DbPassword/" + hex,
         "https://kv-orders.vault.azure.net/secrets/DbPassword/" + hex + "?api-version=7.4",
         {}},
        {"a commit",
         "https://api.github.com/repos/contoso/orders/commits/" + commit,
         "https://api.github.com/repos/contoso/orders/commits/" + commit,
         "https://api.github.com/repos/contoso/orders/commits/" + commit,
         {}},
        {"a file's name made of words",
         "https://h/invoices/INV-2024-000123_ContosoLtd_FinalV2.pdf",
         "https://h/invoices/INV-2024-000123_ContosoLtd_FinalV2.pdf",
         "https://h/invoices/INV-2024-000123_ContosoLtd_FinalV2.pdf",
         {}},
        {"a hook's key",
         "https://chat.example.org/hooks/" + hex,
         "https://chat.example.org/hooks/••••••••",
         "https://chat.example.org/hooks/••••••••",
         {hex}},
        {"hex digits where nothing says what they are",
         "https://h/api/" + hex + "/orders",
         "https://h/api/••••••••/orders",
         "https://h/api/••••••••/orders",
         {hex}},
        {"hex digits where a Key Vault secret's name stands",
         "https://kv-orders.vault.azure.net/secrets/" + hex,
         "https://kv-orders.vault.azure.net/secrets/••••••••",
         "https://kv-orders.vault.azure.net/secrets/••••••••",
         {hex}},
        {"a token after a kind is still a token",
         "https://fa.example.org/runtime/webhooks/durabletask/instances/AbCdEfGhIjKlMnOpQrStUvWx",
         "https://fa.example.org/runtime/webhooks/durabletask/instances/••••••••",
         "https://fa.example.org/runtime/webhooks/durabletask/instances/••••••••",
         {"AbCdEfGhIjKlMnOpQrStUvWx"}},
    };
    for (const auto& c : cases)
        expect_reading(c);
}

// The host curl sends to, which names a gateway's service: never user information or a port, and
// none where curl may have read a password as the host and port.
TEST(RequestAddress, TheHostIsCurlsWithoutUserInformationOrPort) {
    const struct {
        std::string url;
        std::string host;
    } cases[] = {
        {"https://ops:S3krPw99@contoso.azure-api.net/echo/resource", "contoso.azure-api.net"},
        {"https://contoso.azure-api.net:8443/echo", "contoso.azure-api.net"},
        {"http://[::1]:7071/api", "[::1]"},
        {"http://admin:2024#Winter@host/api", ""},
        {"https://ops:/Pw9lead@fa.example.org/api", ""},
        {"https//ops:S3krPw99@contoso.azure-api.net/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_request_address(c.url).host, c.host) << c.url;
}

// Addresses nested in parameters, each percent-encoded once more: read to a depth, and past it a
// value that may still hold an address is a secret whole; a value encoded many times over that
// holds none is shown.
TEST(RequestAddress, NestedAddressesAreReadToADepthThenHiddenWhole) {
    std::string inner = "http://u9:DeepPw99@h9/";
    for (int level = 0; level < 6; ++level) {
        std::string encoded;
        for (const char c : "http://h/?n=" + inner) {
            if (c == ':' || c == '/' || c == '?' || c == '=' || c == '%' || c == '@')
                encoded += "%" + fmt::format("{:02X}", static_cast<unsigned char>(c));
            else
                encoded += c;
        }
        inner = encoded;
        const auto address = read_request_address("https://h/x?next=" + inner + "&a=1");
        EXPECT_EQ(address.shown, "https://h/x?next=••••••••&a=1") << level;
        EXPECT_TRUE(has(address.secrets, inner)) << level;
        if (level == 0) {
            EXPECT_TRUE(has(address.secrets, "DeepPw99"));
        }
    }
    const auto plain = read_request_address("https://h/x?q=a%252520b&a=1");
    EXPECT_EQ(plain.shown, "https://h/x?q=a%252520b&a=1");
}

}  // namespace
}  // namespace zolm::features
