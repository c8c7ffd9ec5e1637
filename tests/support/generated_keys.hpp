#pragma once
// Keys and tokens for the generated request tests, drawn with a fixed seed in the shapes services
// issue them: Azure's base64 keys and signed bearer tokens.

#include <random>
#include <string>
#include <string_view>

#include "generated_passwords.hpp"

namespace zolm::testing {

inline constexpr std::string_view kBase64Characters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::string_view kBase64UrlCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// `count` characters drawn from `alphabet`.
inline std::string random_run(std::mt19937& random, std::string_view alphabet, int count) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string run;
    for (int n = count; n > 0; --n)
        run += alphabet[pick(random)];
    return run;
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

}  // namespace zolm::testing
