// Generated Slack and Mattermost webhook addresses, as their services hand them out: Slack's token
// 24 letters and digits, with a digit or without one; Mattermost's hook id 26 small letters and
// digits, on any host, a local test server's too. Neither the app settings' view, nor the request
// tester's log and preview shows a key, and a logged answer that echoes one masks it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/generated_passwords.hpp"
#include "base/replace_spans.hpp"
#include "base/secret_mask.hpp"
#include "features/api_test/request_address.hpp"
#include "features/secrets/secret_setting.hpp"

namespace zolm::features {
namespace {

using testing::coin;
using testing::one_of;

constexpr int kAddresses = 2000;

constexpr std::string_view kCapitalsAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kLettersAndDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Mattermost's ids: base32 in its own alphabet of small letters and digits.
constexpr std::string_view kMattermostAlphabet = "ybndrfg8ejkmcpqxot1uwisza345h769";

std::string drawn(std::mt19937& random, std::string_view alphabet, std::size_t count) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += alphabet[pick(random)];
    return text;
}

struct Webhook {
    std::string url;
    std::string key;
};

// Every other token without a digit; the others with one at least.
Webhook slack_webhook(std::mt19937& random, int n) {
    std::string token = drawn(random, n % 2 == 0 ? kLetters : kLettersAndDigits, 24);
    if (n % 2 == 1 && token.find_first_of("0123456789") == std::string::npos)
        token[std::uniform_int_distribution<std::size_t>(0, 23)(random)] = '7';
    const auto id = [&](char first) {
        return first + drawn(random, kCapitalsAndDigits,
                             std::uniform_int_distribution<std::size_t>(8, 10)(random));
    };
    std::string url = "https://hooks.slack.com/services/" + id('T') + "/" + id('B') + "/" + token;
    if (coin(random)) url += "/";
    return {url, token};
}

Webhook mattermost_webhook(std::mt19937& random) {
    static constexpr std::string_view kOrigins[] = {
        "https://chat.example.org", "https://mattermost.contoso.com:8443", "http://localhost:8065",
        "http://[::1]:8065", "https://contoso.com/mattermost"};
    const std::string key = drawn(random, kMattermostAlphabet, 26);
    const std::string origin =
        coin(random) ? std::string(one_of(random, kOrigins))
                     : "http://127.0.0.1:" +
                           std::to_string(std::uniform_int_distribution<int>(1024, 65535)(random));
    return {origin + "/hooks/" + key + (coin(random) ? "" : "?channel=alerts"), key};
}

// How many of the addresses show their key in each place, and how many a logged answer would
// echo unmasked.
struct Shown {
    int settings = 0;
    int logged = 0;
    int preview = 0;
    int echoed = 0;
};

template <typename Draw>
Shown keys_shown(Draw draw) {
    std::mt19937 random(8117);
    Shown shown;
    for (int n = 0; n < kAddresses; ++n) {
        const Webhook webhook = draw(random, n);
        std::string settings = webhook.url;
        replace_spans(settings, secret_spans("", webhook.url), kSecretMask);
        const auto address = read_request_address(webhook.url);
        shown.settings += settings.find(webhook.key) != std::string::npos;
        shown.logged += address.logged.find(webhook.key) != std::string::npos;
        shown.preview += address.shown.find(webhook.key) != std::string::npos;
        shown.echoed += std::find(address.secrets.begin(), address.secrets.end(), webhook.key) ==
                        address.secrets.end();
    }
    return shown;
}

void expect_none_shown(const Shown& shown) {
    EXPECT_EQ(shown.settings, 0) << "of " << kAddresses << " in the app settings";
    EXPECT_EQ(shown.logged, 0) << "of " << kAddresses << " in the log";
    EXPECT_EQ(shown.preview, 0) << "of " << kAddresses << " in the preview";
    EXPECT_EQ(shown.echoed, 0) << "of " << kAddresses << " not among the secrets";
}

TEST(WebhookAddressesGenerated, NoSlackTokenIsShownWithOrWithoutADigit) {
    expect_none_shown(keys_shown(slack_webhook));
}

TEST(WebhookAddressesGenerated, NoMattermostHookIdIsShownOnAnyHost) {
    expect_none_shown(
        keys_shown([](std::mt19937& random, int) { return mattermost_webhook(random); }));
}

}  // namespace
}  // namespace zolm::features
