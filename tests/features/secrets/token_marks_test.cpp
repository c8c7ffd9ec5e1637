// Tokens that their issuers mark, drawn from each issuer's documented format: random bodies of the
// format's alphabet and length, written where a token stands under a name that says nothing of a
// secret, are found whole, whatever their body reads as (hex digits too). Ordinary words, ids,
// dates, host names and identifiers that start as a mark does are not. Base32 seeds and API keys
// of capitals and digits are tokens, not acronyms run together.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "features/secrets/secret_setting.hpp"

namespace zolm::features {
namespace {

// Each issuer's format, written as its marks and pieces are: "{h64}" is 64 characters of the
// alphabet "h", "{d10-13}" 10 to 13 of "d"; the rest stands as written.
// a: letters and digits; w: base64url; s: base64; h: small hex digits; u: capitals and digits;
// b: base32; d: digits; l: letters; m: small letters and digits; H: hex digits in capitals; e: the
// characters of Entra ID's client secrets.
struct Issuer {
    const char* name;
    const char* format;
};

constexpr Issuer kIssuers[] = {
    {"AWS access key id", "AKIA{b16}"},
    {"AWS temporary access key id", "ASIA{b16}"},
    {"AWS access key id (ABIA)", "ABIA{b16}"},
    {"AWS access key id (ACCA)", "ACCA{b16}"},
    {"AWS access key id (A3T)", "A3T{u1}{b16}"},
    {"GitHub personal token", "ghp_{a36}"},
    {"GitHub OAuth token", "gho_{a36}"},
    {"GitHub user-to-server token", "ghu_{a36}"},
    {"GitHub server-to-server token", "ghs_{a36}"},
    {"GitHub refresh token", "ghr_{a36}"},
    {"GitHub fine-grained token", "github_pat_{a22}_{a59}"},
    {"GitLab personal token", "glpat-{w20}"},
    {"GitLab pipeline trigger token", "glptt-{h40}"},
    {"GitLab runner token", "glrt-{w20-32}"},
    {"GitLab deploy token", "gldt-{w20}"},
    {"GitLab feed token", "glft-{w20}"},
    {"GitLab CI/CD job token", "glcbt-{w20-40}"},
    {"GitLab incoming mail token", "glimt-{a25}"},
    {"GitLab SCIM token", "glsoat-{w20}"},
    {"GitLab feature flags client token", "glffct-{w20}"},
    {"Slack bot token", "xoxb-{d10-13}-{d10-13}-{a24}"},
    {"Slack user token", "xoxp-{d10-13}-{d10-13}-{d10-13}-{h32}"},
    {"Slack workspace token", "xoxa-2-{d10-13}-{d10-13}-{a24}"},
    {"Slack legacy token", "xoxs-{d10-13}-{d10-13}-{a24}"},
    {"Slack legacy tester token", "xoxo-{d10-13}-{d10-13}-{a24}"},
    {"Slack refresh token", "xoxe-1-{a140}"},
    {"Slack rotating token", "xoxe.xoxp-1-{a140}"},
    {"Slack rotating bot token", "xoxe.xoxb-1-{a140}"},
    {"Slack app token", "xapp-1-A{u10}-{d13}-{h64}"},
    {"SendGrid key", "SG.{w22}.{w43}"},
    {"Google API key", "AIza{w35}"},
    {"Stripe live secret key", "sk_live_{a24-99}"},
    {"Stripe test secret key", "sk_test_{a24-99}"},
    {"Stripe live restricted key", "rk_live_{a24-99}"},
    {"Stripe test restricted key", "rk_test_{a24-99}"},
    {"Stripe webhook secret", "whsec_{a32}"},
    {"Square access token", "sq0atp-{w22}"},
    {"Square application secret", "sq0csp-{w43}"},
    {"Hugging Face token", "hf_{l34}"},
    {"npm token", "npm_{a36}"},
    {"PyPI token", "pypi-AgEIcHlwaS5vcmc{w60-120}"},
    {"RubyGems key", "rubygems_{h48}"},
    {"DigitalOcean personal token", "dop_v1_{h64}"},
    {"DigitalOcean OAuth token", "doo_v1_{h64}"},
    {"DigitalOcean refresh token", "dor_v1_{h64}"},
    {"Shopify admin token", "shpat_{h32}"},
    {"Shopify custom app token", "shpca_{h32}"},
    {"Shopify partner token", "shppa_{h32}"},
    {"Shopify shared secret", "shpss_{h32}"},
    {"Postman key", "PMAK-{h24}-{h34}"},
    {"Pulumi token", "pul-{h40}"},
    {"Sentry user token", "sntryu_{h64}"},
    {"Sentry organization token", "sntrys_eyJ{s60-90}_{w43}"},
    {"PlanetScale service token", "pscale_tkn_{w43}"},
    {"PlanetScale OAuth token", "pscale_oauth_{w43}"},
    {"PlanetScale password", "pscale_pw_{w43}"},
    {"Shippo live key", "shippo_live_{h40}"},
    {"Shippo test key", "shippo_test_{h40}"},
    {"Brevo key", "xkeysib-{h64}-{a16}"},
    {"Flutterwave secret key", "FLWSECK-{h32}-X"},
    {"Flutterwave test secret key", "FLWSECK_TEST-{h32}-X"},
    {"Flutterwave test encryption key", "FLWSECK_TEST{h12}"},
    {"Flutterwave test encryption key after a dash", "FLWSECK_TEST-{h12}"},
    {"Octopus Deploy key", "API-{u24-32}"},
    {"Scalingo token", "tk-us-{w48}"},
    {"Duffel test token", "duffel_test_{w43}"},
    {"Duffel live token", "duffel_live_{w43}"},
    {"Adobe client secret", "p8e-{a32}"},
    {"Cloudflare origin CA key", "v1.0-{h24}-{h142-146}"},
    {"Vault service token", "hvs.{w91-120}"},
    {"Vault root token", "hvs.{a24}"},
    {"Vault recovery token", "hvr.{a24}"},
    {"Vault batch token", "hvb.{w138-180}"},
    {"Terraform Cloud token", "{a14}.atlasv1.{w67}"},
    {"Harness personal token", "pat.{w22}.{h24}.{a20}"},
    {"Harness service account token", "sat.{w22}.{h24}.{a20}"},
    {"Harness personal token without an account id", "pat.{h24}.{a20}"},
    {"1Password secret key", "A3-{u6}-{u6}-{u5}-{u5}-{u5}-{u5}"},
    {"1Password secret key, two groups run together", "A3-{u6}-{u11}-{u5}-{u5}-{u5}"},
    {"1Password service account token", "ops_eyJ{w300-900}"},
    {"Mailgun key", "key-{m32}"},
    {"Mailchimp key", "{h32}-us{d1-2}"},
    {"Entra ID client secret", "{a3}{d1}Q~{e34}"},
    {"HubSpot private app token", "pat-na1-{h8}-{h4}-{h4}-{h4}-{h12}"},
    {"HubSpot private app token in Europe", "pat-eu1-{h8}-{h4}-{h4}-{h4}-{h12}"},
    {"Plaid sandbox access token", "access-sandbox-{h8}-{h4}-{h4}-{h4}-{h12}"},
    {"Plaid development access token", "access-development-{h8}-{h4}-{h4}-{h4}-{h12}"},
    {"Plaid production access token", "access-production-{h8}-{h4}-{h4}-{h4}-{h12}"},
    {"42 application secret", "s-s4t2ud-{h64}"},
    {"SettleMint personal access token", "sm_pat_{a16}"},
    {"SettleMint application access token", "sm_aat_{a16}"},
    {"SettleMint service access token", "sm_sat_{a16}"},
    {"Authress service client access key", "sc_{a5-30}.{a4-6}.acc_{m10-32}.{s30-120}"},
    {"Authress access key with an account after a dash",
     "ext_{a5-30}.{a4-6}.acc-{m10-32}.{s30-120}"},
    {"Atlassian API token", "ATATT3xFfGF0{w171}={H8}"},
    // The mark says whose key it is, a digit short or over too.
    {"Flutterwave test encryption key a digit short", "FLWSECK_TEST{h11}"},
    {"Flutterwave test encryption key a digit over", "FLWSECK_TEST-{h13}"},
};

std::string_view alphabet_of(char code) {
    switch (code) {
        case 'a':
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        case 'w':
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        case 's':
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        case 'h':
            return "0123456789abcdef";
        case 'u':
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        case 'b':
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
        case 'd':
            return "0123456789";
        case 'l':
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        case 'm':
            return "abcdefghijklmnopqrstuvwxyz0123456789";
        case 'H':
            return "0123456789ABCDEF";
        default:
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.~-";
    }
}

// A token drawn in an issuer's format.
std::string draw(std::mt19937& random, std::string_view format) {
    std::string token;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '{') {
            token += format[i];
            continue;
        }
        const std::size_t close = format.find('}', i);
        const std::string spec(format.substr(i + 2, close - i - 2));
        const std::size_t dash = spec.find('-');
        const int fewest = std::stoi(spec.substr(0, dash));
        const int most = dash == std::string::npos ? fewest : std::stoi(spec.substr(dash + 1));
        const std::string_view alphabet = alphabet_of(format[i + 1]);
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        for (int n = std::uniform_int_distribution<int>(fewest, most)(random); n > 0; --n)
            token += alphabet[pick(random)];
        i = close;
    }
    return token;
}

// Where a token stands in a value under a name that says nothing of a secret.
struct Place {
    const char* name;
    const char* before;
    const char* after;
};

constexpr Place kPlaces[] = {
    {"the whole value", "", ""},
    {"a line of an environment file", "REGION=westeurope\nPARTNER_REF=", "\nRETRIES=3"},
    {"a JSON member", R"({"region": "westeurope", "partner": ")", R"(", "retries": 3})"},
    {"a sentence", "The partner signs in with ", " since the May release."},
    {"the end of a sentence", "Rotated the partner's key to ", "."},
};

// Whether the stretches found cover every character of the token at `at`.
bool found_whole(const Spans& spans, std::size_t at, std::size_t size) {
    for (const auto& [from, to] : spans) {
        if (from <= at && to >= at + size) return true;
    }
    return false;
}

// The tokens that fail, each with where it stood, for a test's message.
struct Misses {
    int count = 0;
    std::string examples;

    void add(std::string_view where, std::string_view value) {
        if (++count <= 3) examples += "\n  " + std::string(where) + ": " + std::string(value);
    }
};

// Finds `token` in each place, and tells the misses.
void expect_found_whole_everywhere(const std::string& token, const std::string& what,
                                   Misses& misses) {
    for (const Place& place : kPlaces) {
        const std::string value = place.before + token + place.after;
        const std::size_t at = std::string_view(place.before).size();
        if (!found_whole(secret_spans("Setting", value), at, token.size()))
            misses.add(what + " in " + place.name, value);
    }
}

TEST(TokenMarks, EveryIssuersTokenFoundWholeWhereverItStands) {
    unsigned seed = 7919;
    for (const Issuer& issuer : kIssuers) {
        std::mt19937 random(seed++);
        Misses misses;
        for (int i = 0; i < 200; ++i)
            expect_found_whole_everywhere(draw(random, issuer.format), issuer.name, misses);
        EXPECT_EQ(misses.count, 0) << issuer.name << " (" << issuer.format << "): " << misses.count
                                   << " of 1000 not found whole, as" << misses.examples;
    }
}

// The format with its last piece after the mark of a fixed length of 16 or more (a key's body)
// one character shorter or longer (`change`); empty where it has none.
std::string with_body_off_by_one(std::string_view format, int change) {
    std::size_t body = std::string_view::npos;
    int count = 0;
    // The pieces before the first written character stand before the mark ("{h32}-us{d1-2}").
    std::size_t mark = 0;
    while (mark < format.size() && format[mark] == '{')
        mark = format.find('}', mark) + 1;
    for (std::size_t open = format.find('{', mark); open != std::string_view::npos;
         open = format.find('{', open + 1)) {
        const std::string spec(format.substr(open + 2, format.find('}', open) - open - 2));
        if (spec.find('-') == std::string::npos && std::stoi(spec) >= 16) {
            body = open;
            count = std::stoi(spec);
        }
    }
    if (body == std::string_view::npos) return {};
    return std::string(format.substr(0, body + 2)) + std::to_string(count + change) +
           std::string(format.substr(format.find('}', body)));
}

// A mark says whose token it is: a body one character shorter or longer than its issuer writes
// (a key copied without its last character, a length the documents do not show) is the issuer's
// token all the same, found whole.
TEST(TokenMarks, BodyOneCharacterOffFoundWhole) {
    unsigned seed = 15485863;
    for (const Issuer& issuer : kIssuers) {
        for (const int change : {-1, 1}) {
            const std::string format = with_body_off_by_one(issuer.format, change);
            if (format.empty()) continue;
            std::mt19937 random(seed++);
            Misses misses;
            for (int i = 0; i < 50; ++i)
                expect_found_whole_everywhere(draw(random, format), issuer.name, misses);
            EXPECT_EQ(misses.count, 0) << issuer.name << " (" << format << "): " << misses.count
                                       << " of 250 not found whole, as" << misses.examples;
        }
    }
}

// Seeds of one-time passwords in base32, as authenticator apps take them, and API keys of capitals
// and digits are tokens: however their capitals run, they are no acronyms. Each is drawn with a
// digit, as all but about one in a thousand are: capitals alone read as a word written in capitals.
TEST(TokenMarks, SeedsAndKeysOfCapitalsAndDigitsFoundWhole) {
    const struct {
        const char* name;
        const char* format;
    } kinds[] = {
        {"base32 seed of 16", "{b16}"},
        {"base32 seed of 32", "{b32}"},
        {"base32 seed of 52", "{b52}"},
        {"key of 36 capitals and digits", "{u36}"},
        {"key of 32 capitals and digits", "{u32}"},
    };
    unsigned seed = 104723;
    for (const auto& kind : kinds) {
        std::mt19937 random(seed++);
        Misses misses;
        int drawn = 0;
        for (int i = 0; i < 1000; ++i) {
            std::string token = draw(random, kind.format);
            while (token.find_first_of("0123456789") == std::string::npos)
                token = draw(random, kind.format);
            // A seed of 16 is too short to stand alone as a token; under "secret=" it is one.
            if (token.size() >= 20) {
                ++drawn;
                expect_found_whole_everywhere(token, kind.name, misses);
            }
            const std::string address = "otpauth://totp/Contoso:ops@contoso.com?secret=" + token +
                                        "&issuer=Contoso&digits=6";
            if (!found_whole(secret_spans("Setting", address), address.find(token), token.size()))
                misses.add(std::string(kind.name) + " in an otpauth address", address);
        }
        EXPECT_EQ(misses.count, 0)
            << kind.name << ": " << misses.count << " misses in "
            << drawn * std::size(kPlaces) + 1000 << " values, as" << misses.examples;
    }
}

// Values that start as a mark does, or are made of capitals and digits, but are words, ids, dates,
// host names or identifiers: shown.
TEST(TokenMarks, WordsIdsAndNamesThatLookMarkedAreShown) {
    const char* const plain[] = {
        "API-Management-Gateway-WestEurope",
        "API-GATEWAY-WESTEUROPE-PROD-01",
        "API-ORDERS-2024-05-01T10:00:00Z",
        "API-ORDERSINTEGRATIONGATEWAYWEU",
        "key-vault-orders-prod-westeurope-01",
        "key-rotation-2024-05-01-orders-api",
        "pat.contoso.com",
        "pat.orders-integration.contoso.com",
        "sat.orders-integration-westeurope.cloudapp.azure.com",
        "pul-orders-integration-westeurope-01",
        "p8e-orders-integration-westeurope-01",
        "A3-B4-C5-D6-E7-F8-G9-H10-J11",
        "tk-us-east-orders-integration-queue",
        "hvs.orders-integration-westeurope.contoso.local",
        "hvr.contoso.com",
        "ops_dashboard_westeurope_orders_integration",
        "v1.0-release-notes-orders-integration",
        "A3-ORDERS-WESTEU-QUEUE",
        "sk_test_mode_enabled_for_orders",
        "glpat-rotation-reminder",
        "xoxb-rotation",
        "ASIAPACIFIC-ORDERS-QUEUE-01",
        "AKIA-placeholder",
        "3fa85f64-5717-4562-b3fc-2c963f66afa6",
        "2024-05-01T10:00:00.0000000Z",
        "sb-orders-prod-01.servicebus.windows.net",
        "XMLHTTPRequestHandlerForIoTDevices",
        "HTTPTriggerCSharpOrdersV2",
        "LogicAppToAPIMToSAPFlow",
        "ExportSQLToADLSGen2Daily",
        "Contoso.Orders.Security.OAuth2TokenHandler",
        "APPLICATIONINSIGHTS_CONNECTION_STRING",
        "WEBSITE_RUN_FROM_PACKAGE",
        "SCM_DO_BUILD_DURING_DEPLOYMENT",
        "08585013417155355473473036511CU47",
        "/subscriptions/3fa85f64-5717-4562-b3fc-2c963f66afa6/resourceGroups/RG-ORDERS-PROD-WEU/"
        "providers/Microsoft.Web/sites/func-orders-prod-weu-01",
        "DefaultEndpointsProtocol-EUS2-ASP-rgops-P2v3",
        "ORDERSV2-EXPORT-DAILY-WEU-01",
        "Standard_D2s_v3",
        "https://func-orders.azurewebsites.net/api/HTTPTriggerCSharpOrdersV2",
        // Flutterwave's public key, a 42 application's public uid, and names and placeholders
        // after a mark.
        "FLWPUBK_TEST-32193bba8dab84e3d9c4525c85ea7a12-X",
        "FLWPUBK-32193bba8dab84e3d9c4525c85ea7a12-X",
        "FLWSECK_TEST-your_key",
        "u-s4t2ud-09b4ec794812cf2e48267825ca80685e8e07c7e29a06bd805b480ae356bee83f",
        "s-s4t2ud-client-secret-goes-here",
        "xoxo-hugs-from-the-orders-team",
        "pat-na1-orders-integration-westeurope",
        "access-sandbox-orders-integration-01",
        "access-production-3fa85f64",
        "sm_pat_settings_loader_orders",
        "sc_orders.main.acc_contoso-prod.readme",
        "ATATT3-placeholder-for-the-jira-token",
    };
    for (const char* value : plain) {
        EXPECT_TRUE(secret_spans("Setting", value).empty()) << value;
        const std::string sentence = std::string("The ") + value + " run failed.";
        EXPECT_TRUE(secret_spans("Setting", sentence).empty()) << sentence;
    }
}

}  // namespace
}  // namespace zolm::features
