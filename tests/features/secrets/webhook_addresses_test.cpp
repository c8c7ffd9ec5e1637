// The table of webhook and capability addresses, provider by provider: the segments of each
// provider's address that are keys, whatever they hold, masked in the request tester's target
// and preview and in the app settings' values; near misses and plain paths not taken for one.

#include "features/secrets/webhook_addresses.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/replace_spans.hpp"
#include "base/secret_mask.hpp"
#include "features/api_test/request_address.hpp"
#include "features/secrets/secret_setting.hpp"

#include "../../support/webhook_shapes.hpp"

namespace zolm::features {
namespace {

using zolm::testing::kGuid;
using zolm::testing::kTeamsPath;
using zolm::testing::provider_addresses;

// The keys the table finds in an address: its host without port, its path up to the query.
std::vector<std::string> table_keys(std::string_view url) {
    const auto authority = url.find("://") + 3;
    const auto path = std::min(url.find('/', authority), url.size());
    const auto host = url.substr(authority, path - authority);
    const auto path_text = url.substr(path, url.find_first_of("?#", path) - path);
    std::vector<std::string> keys;
    for (const auto& [from, to] : webhook_key_segments(host.substr(0, host.rfind(':')), path_text))
        keys.emplace_back(path_text.substr(from, to - from));
    return keys;
}

// The value as the app settings view shows it, its secrets masked.
std::string settings_shown(std::string_view value) {
    std::string shown(value);
    replace_spans(shown, secret_spans("", value), kSecretMask);
    return shown;
}

TEST(WebhookAddresses, EachProvidersKeySegmentsAreMaskedWhateverTheyHold) {
    for (const auto& c : provider_addresses()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(table_keys(c.url), c.keys);
        const auto address = read_request_address(c.url);
        const std::string settings = settings_shown(c.url);
        for (const auto& key : c.keys) {
            EXPECT_EQ(address.logged.find(key), std::string::npos) << address.logged;
            EXPECT_EQ(address.shown.find(key), std::string::npos) << address.shown;
            EXPECT_NE(std::find(address.secrets.begin(), address.secrets.end(), key),
                      address.secrets.end());
            EXPECT_EQ(settings.find(key), std::string::npos) << settings;
        }
    }
    // What is not a key stays readable.
    EXPECT_EQ(read_request_address("https://hc-ping.com/d1665499-e827-441f-bf13-8f15e8f4c0b9/start")
                  .logged,
              "https://hc-ping.com/" + std::string(kSecretMask) + "/start");
    EXPECT_EQ(settings_shown("https://hooks.zapier.com/hooks/catch/123456/abcdef/"),
              "https://hooks.zapier.com/hooks/catch/123456/" + std::string(kSecretMask) + "/");
}

// A shape's path on another host, a shape cut short, a segment of another make, and plain paths:
// no key by the table; plain paths stay whole in the log and the app settings.
TEST(WebhookAddresses, NearMissesAndPlainPathsAreNoShape) {
    const std::string near_misses[] = {
        "https://hooks.slack.com/services/T0A1B2C3D/B0A1B2C3D",
        "https://example.org/services/T0A1B2C3D/B0A1B2C3D/abcdefghijklmnopqrstuvwx",
        "https://nothooks.slack.com/services/T0A1B2C3D/B0A1B2C3D/abcdefghijklmnopqrstuvwx",
        "https://hooks.slack.com.example.org/services/T0A1B2C3D/B0A1B2C3D/abcdefghijklmnopqrstuvwx",
        "https://chat.example.org/hooks/bywsw8zt5jgpte3nm65qjiru6",
        "https://chat.example.org/hooks/BYWSW8ZT5JGPTE3NM65QJIRU6H",
        "https://chat.example.org/hooks",
        "https://example.org/hooks/catch/123456/abcdef/",
        "https://api.netlify.com/build_hooks/5c23354f454e1350f8543e7",
        "https://api.netlify.com/build_hooks/nightly-rebuild-of-docs",
        "https://example.org/d1665499-e827-441f-bf13-8f15e8f4c0b9",
        "https://hc.example.org/ping/database-backup",
        "https://api.vercel.com/v1/integrations/deploy/prj_98g22o5YUFVHlKOzj9vKPTyN2SDG",
        "https://maker.ifttt.com/trigger/door_open/with/key",
        "https://maker.ifttt.com/trigger/door_open/with/token/bNzhTqLpVx",
        "https://example.org/api/webhooks/112233445566778899/abcdefghij",
        "https://discord.com/api/webhooks/112233445566778899",
        "https://discord.com/v2/api/webhooks/112233445566778899/abcdefghij",
        "https://contoso.webhook.office.com/webhookb2/IncomingWebhook",
        "https://api.telegram.org/bot/sendMessage",
        "https://api.telegram.org/botfather:abc/sendMessage",
        "https://api.telegram.org/bot123456:/sendMessage",
        "https://api.telegram.org/bot123456:ab$cd/sendMessage",
    };
    for (const auto& url : near_misses)
        EXPECT_TRUE(table_keys(url).empty()) << url;
    const std::string plain[] = {
        "https://func-orders.azurewebsites.net/hooks/order-intake",
        "https://func-orders.azurewebsites.net/api/orders",
        "https://func-orders.azurewebsites.net/api/customers/westeurope-archive",
        "https://func-orders.azurewebsites.net/v2/invoices/reconcile-batch",
        "http://127.0.0.1:7071/hooks/order-intake/",
    };
    for (const auto& url : plain) {
        EXPECT_TRUE(table_keys(url).empty()) << url;
        EXPECT_EQ(read_request_address(url).logged, url);
        EXPECT_EQ(settings_shown(url), url);
    }
}

// The text with each "%s" of a template replaced by the address.
std::string written_around(std::string_view form, std::string_view url) {
    std::string text;
    for (std::size_t at = 0;;) {
        const auto mark = form.find("%s", at);
        text += form.substr(at, mark - at);
        if (mark == std::string_view::npos) return text;
        text += url;
        at = mark + 2;
    }
}

// An address quoted in prose, markup, a list or a message ends where the prose ends it, so each
// provider's key is masked however the address is written around, the words around it kept; a
// target pasted with its sentence's period keeps its key out of the log too.
TEST(WebhookAddresses, AnAddressEndsWhereProseEndsIt) {
    const std::string_view forms[] = {
        "Post \"%s\": dial tcp: lookup chat.contoso.com: no such host",
        "Post %s: dial tcp 10.0.0.4:443: i/o timeout",
        "Client error '404 Not Found' for url '%s'",
        "url=URL('%s')",
        "I/O error on POST request for \"%s\": Connection refused",
        "`POST %s` resulted in a `404 Not Found` response",
        "The hook is %s.",
        "Hooks: %s, then nothing.",
        "(see %s)",
        "[%s]",
        "{%s}",
        "<%s>",
        "%s,%s",
        "<a href=\"%s\">%s</a>",
        "\xE2\x80\x9C%s\xE2\x80\x9D",
        "\xC2\xAB%s\xC2\xBB",
        "{\"error\":\"{\\\"url\\\":\\\"%s\\\"}\"}",
    };
    for (const auto& c : provider_addresses()) {
        SCOPED_TRACE(c.what);
        for (const auto form : forms) {
            const std::string text = written_around(form, c.url);
            const std::string shown = settings_shown(text);
            for (const auto& key : c.keys)
                EXPECT_EQ(shown.find(key), std::string::npos) << text << "\n" << shown;
            // What the template writes around the address stays.
            for (std::size_t at = 0; at < form.size();) {
                const auto mark = std::min(form.find("%s", at), form.size());
                EXPECT_NE(shown.find(form.substr(at, mark - at)), std::string::npos) << form << "\n"
                                                                                     << shown;
                at = mark + 2;
            }
        }
        const auto pasted = read_request_address(c.url + ".");
        for (const auto& key : c.keys) {
            EXPECT_EQ(pasted.logged.find(key), std::string::npos) << pasted.logged;
            EXPECT_EQ(pasted.shown.find(key), std::string::npos) << pasted.shown;
        }
    }
}

// A webhook's path written without its scheme and host is held against the shapes that need no
// host wherever a path starts, and against a shape that needs one only where the text names that
// host for it on its line; ordinary paths in prose stay shown.
TEST(WebhookAddresses, PathsWithoutTheirHostAreHeldAgainstTheTable) {
    const std::string discord_path = "/api/webhooks/112233445566778899/abcdefghij";
    const struct {
        const char* what;
        std::string text;
        std::string key;  // empty: nothing is a key
    } cases[] = {
        {"urllib3's text, Teams' path",
         "HTTPSConnectionPool(host='contoso.webhook.office.com', port=443): Max retries exceeded "
         "with url: " +
             kTeamsPath +
             " (Caused by NewConnectionError('<urllib3.connection.HTTPSConnection object at "
             "0x7f>: Failed to establish a new connection: [Errno 111] Connection refused'))",
         "0123456789abcdef0123456789abcdef"},
        {"a request line, Mattermost's path", "POST /hooks/bywsw8zt5jgpte3nm65qjiru6h HTTP/1.1",
         "bywsw8zt5jgpte3nm65qjiru6h"},
        {"a JSON member, below a prefix", R"({"path":"/api/v4/hooks/bywsw8zt5jgpte3nm65qjiru6h"})",
         "bywsw8zt5jgpte3nm65qjiru6h"},
        {"a Healthchecks ping after \"=\"", "path=/ping/d1665499-e827-441f-bf13-8f15e8f4c0b9.",
         "d1665499-e827-441f-bf13-8f15e8f4c0b9"},
        {"urllib3's text, Slack's host named",
         "HTTPSConnectionPool(host='hooks.slack.com', port=443): Max retries exceeded with url: "
         "/services/T0A1B2C3D/B0A1B2C3D/abcdefghijklmnopqrstuvwx (Caused by ReadTimeoutError())",
         "abcdefghijklmnopqrstuvwx"},
        {"urllib3's text, Discord's host named",
         "HTTPSConnectionPool(host='discord.com', port=443): Max retries exceeded with url: " +
             discord_path + " (Caused by SSLError())",
         "abcdefghij"},
        {"Discord's path, no host named", "Max retries exceeded with url: " + discord_path, ""},
        {"Discord's path, another host named",
         "HTTPSConnectionPool(host='example.org', port=443): Max retries exceeded with url: " +
             discord_path,
         ""},
        {"Discord's host named on another line",
         "HTTPSConnectionPool(host='discord.com', port=443): refused\nretried with url: " +
             discord_path,
         ""},
        {"a host named by another name", "vhost=discord.com url: " + discord_path, ""},
        {"ordinary paths in prose",
         "See /api/orders/12345 and /hooks/order-intake, then /ping/database-backup (GET "
         "/trigger/door_open/with/key).",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = settings_shown(c.text);
        if (c.key.empty()) {
            EXPECT_EQ(shown, c.text);
        } else {
            EXPECT_EQ(shown.find(c.key), std::string::npos) << shown;
        }
    }
}

// A path without its host is found at any place of a text full of "/" that start none ("a://",
// "x=a/", "//"): after white space, ASCII's or past it, or "="; after another "/" it starts none.
TEST(WebhookAddresses, PathsWithoutTheirHostAmongOtherSlashes) {
    const std::string ping = "/ping/d1665499-e827-441f-bf13-8f15e8f4c0b9";
    const std::string key = "d1665499-e827-441f-bf13-8f15e8f4c0b9";
    for (const std::string filler : {"a://", "x=a/", "//", "a/b"}) {
        for (const std::string before : {" ", "\xC2\xA0", "=", "/"}) {
            // Each count puts the path at another of the eight places of a word.
            for (std::size_t count = 0; count < 17; ++count) {
                std::string text;
                for (std::size_t i = 0; i < count; ++i)
                    text += filler;
                text += before + ping + " " + filler;
                SCOPED_TRACE(text);
                const bool starts = before != "/";
                EXPECT_EQ(settings_shown(text).find(key) == std::string::npos, starts);
            }
        }
    }
}

// A parameter that the address's shape makes a key is hidden whatever it reads as, in the app
// settings and the request tester's target; the same name elsewhere keeps its plain readings.
TEST(WebhookAddresses, QueryParametersThatTheAddressMakesKeys) {
    const struct {
        std::string url;
        std::string key;  // empty: nothing is a key
    } cases[] = {
        {"https://func-o.azurewebsites.net/api/orders?code=OrdersPartnerKey2025",
         "OrdersPartnerKey2025"},
        {"https://func-o.azurewebsites.net/runtime/webhooks/eventgrid?functionName=Ingest&"
         "code=SUMMER2025",
         "SUMMER2025"},
        {"https://FUNC-O.AZUREWEBSITES.NET/API/orders?%63ode=NL-orders", "NL-orders"},
        {"https://api.render.com/deploy/srv-cq1b2c3d4e5f6g7h8i9j?key=SkyBlue", "SkyBlue"},
        {"https://shop.contoso.com/api/orders?code=SUMMER2025", ""},
        {"https://func-o.azurewebsites.net/products?code=NL", ""},
        {"https://func-o.azurewebsites.net/api/orders?code=", ""},
        {"https://api.render.com/v1/services?key=region", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string shown = settings_shown(c.url);
        const auto address = read_request_address(c.url);
        if (c.key.empty()) {
            EXPECT_EQ(shown, c.url);
            continue;
        }
        EXPECT_EQ(shown.find(c.key), std::string::npos) << shown;
        EXPECT_EQ(settings_shown("Calls " + c.url + ", then stops.").find(c.key),
                  std::string::npos);
        EXPECT_EQ(address.shown.find(c.key), std::string::npos) << address.shown;
        EXPECT_NE(std::find(address.secrets.begin(), address.secrets.end(), c.key),
                  address.secrets.end());
    }
}

}  // namespace
}  // namespace zolm::features
