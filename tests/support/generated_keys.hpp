#pragma once
// Keys and tokens for the generated tests, drawn with a fixed seed in the shapes services issue
// them: Azure's base64 keys, signed bearer tokens, the tokens that webhook addresses carry in their
// path, chat bots' and model hubs' access tokens.

#include <random>
#include <string>
#include <string_view>

#include "generated_passwords.hpp"

namespace zolm::testing {

inline constexpr std::string_view kBase64Characters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::string_view kBase64UrlCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
inline constexpr std::string_view kAlnumCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// `count` characters drawn from `alphabet`.
inline std::string random_run(std::mt19937& random, std::string_view alphabet, int count) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string run;
    for (int n = count; n > 0; --n)
        run += alphabet[pick(random)];
    return run;
}

// As `random_run`, drawn again until it holds a capital, a small letter and a digit, as every
// random token of some length does.
inline std::string random_mixed_run(std::mt19937& random, std::string_view alphabet, int count) {
    for (;;) {
        std::string run = random_run(random, alphabet, count);
        if (run.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos &&
            run.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos &&
            run.find_first_of("0123456789") != std::string::npos)
            return run;
    }
}

// A key as Azure makes them: base64, so "+", "/" and "=" come often.
inline std::string random_key(std::mt19937& random) {
    std::string key = "Ky";
    key += random_run(random, kBase64Characters, std::uniform_int_distribution<int>(8, 20)(random));
    return key + one_of(random, {"", "=", "=="});
}

// A bearer token as identity providers issue them: three base64url parts parted by dots, the
// first two starting as an encoded JSON object does.
inline std::string random_token(std::mt19937& random) {
    std::string token;
    for (int part = 0; part < 3; ++part) {
        token += part == 0 ? "eyJ" : part == 1 ? ".eyJ" : ".";
        token += random_run(random, kBase64UrlCharacters,
                            std::uniform_int_distribution<int>(10, 30)(random));
    }
    return token;
}

// `count` hex digits in small letters, with a digit and a letter among them.
inline std::string random_hex(std::mt19937& random, int count) {
    for (;;) {
        std::string hex = random_run(random, "0123456789abcdef", count);
        if (hex.find_first_of("0123456789") != std::string::npos &&
            hex.find_first_of("abcdef") != std::string::npos)
            return hex;
    }
}

// A GUID in small hex digits.
inline std::string random_guid(std::mt19937& random) {
    return random_run(random, "0123456789abcdef", 8) + "-" +
           random_run(random, "0123456789abcdef", 4) + "-4" +
           random_run(random, "0123456789abcdef", 3) + "-a" +
           random_run(random, "0123456789abcdef", 3) + "-" +
           random_run(random, "0123456789abcdef", 12);
}

inline constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A chat workspace's bot or user token: "xoxb-" or "xoxp-", two numbers, then 24 random letters
// and digits, one time in three letters alone.
inline std::string random_slack_token(std::mt19937& random) {
    const auto digits = [&](int low, int high) {
        return random_run(random, "0123456789",
                          std::uniform_int_distribution<int>(low, high)(random));
    };
    std::string token = one_of(random, {"xoxb-", "xoxp-"});
    token += digits(10, 13) + "-" + digits(10, 13) + "-";
    const bool letters_alone = std::uniform_int_distribution<int>(0, 2)(random) == 0;
    return token + (letters_alone ? random_run(random, kLetters, 24)
                                  : random_run(random, kAlnumCharacters, 24));
}

// A model hub's access token: "hf_" and 34 random letters.
inline std::string random_hub_token(std::mt19937& random) {
    return "hf_" + random_run(random, kLetters, 34);
}

// A webhook's path and the token it carries in one of its segments, as chat services issue them.
struct WebhookPath {
    std::string form;
    std::string path;
    std::string token;
};

inline WebhookPath random_webhook_path(std::mt19937& random) {
    constexpr std::string_view kIdCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0: {
            const std::string token = random_mixed_run(random, kAlnumCharacters, 24);
            return {"Slack",
                    "/services/T" + random_run(random, kIdCharacters, 8) + "/B" +
                        random_run(random, kIdCharacters, 8) + "/" + token,
                    token};
        }
        case 1: {
            const std::string token = random_mixed_run(random, kBase64UrlCharacters, 68);
            return {"Discord",
                    "/api/webhooks/1" + random_run(random, "0123456789", 18) + "/" + token, token};
        }
        case 2: {
            const std::string token = random_hex(random, 32);
            return {"Teams",
                    "/webhookb2/" + random_guid(random) + "@" + random_guid(random) +
                        "/IncomingWebhook/" + token + "/" + random_guid(random),
                    token};
        }
        default: {
            const std::string token = "AA" + random_mixed_run(random, kBase64UrlCharacters, 33);
            return {"Telegram",
                    "/bot" + random_run(random, "123456789", 10) + ":" + token + "/sendMessage",
                    token};
        }
    }
}

}  // namespace zolm::testing
