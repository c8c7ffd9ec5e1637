// Generated request addresses: every host kind, port form, user information, query extra and
// place of a key or signature (in the query, the fragment, an address in a parameter, after a "/"
// in a parameter, percent-encoded in one, in the path), crossed. Neither the address the activity log keeps, nor the one
// the panels show, nor a logged answer that echoes the address holds the key, the signature or
// the password.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/generated_passwords.hpp"
#include "base/text.hpp"
#include "features/api_test/api_test_state.hpp"

namespace zolm::features {
namespace {

constexpr std::string_view kKey = "FUNCKEYq7Rz9";
constexpr std::string_view kSignature = "SIGq7Rz9%2Bx";

// Passwords a person may write into an address: plain, percent-encoded, with raw separators of
// the standard's sub-delimiters, with a raw "/", "?", "#" or "@" (as curl takes them), and a few
// drawn from every printable character, percent-encoded.
std::vector<std::string> passwords() {
    std::vector<std::string> list = {
        "Pw9secret", "Pw9%40%3A%2F%3F%23", "Pw9!$&'()*+,;=", "Pw9/slash", "/Pw9lead", "4711/Pw9",
        "Pw9?query", "Pw9#hash",           "Pw9@at",         "Pw9:colon", "/Pw9?x#y"};
    std::mt19937 random(4241);
    for (int i = 0; i < 4; ++i) {
        list.push_back("Pw9" + testing::percent_encode_user_info(testing::random_password(random),
                                                                 i % 2 == 0));
    }
    return list;
}

struct Address {
    std::string url;
    std::string password;  // as written; empty without one
};

// Where the key or the signature stands.
enum class Place {
    Alone,
    First,
    Last,
    Fragment,
    InsideAnAddress,
    AfterASlashInAParameter,
    EncodedInAParameter,
    InThePath
};

// The path, with a key written into it by a slip.
std::string path_with_key(std::string_view path, std::string_view name, std::string_view value,
                          Place place) {
    if (place != Place::InThePath) return std::string(path);
    return std::string(path) + "/HttpTrigger1&" + std::string(name) + "=" + std::string(value);
}

std::string query_with_key(std::string_view name, std::string_view value, std::string_view extra,
                           Place place) {
    const std::string param = std::string(name) + "=" + std::string(value);
    const std::string rest = extra.empty() ? "" : std::string(extra);
    switch (place) {
        case Place::Alone:
            return "?" + param + (rest.empty() ? "" : "#" + rest);
        case Place::First:
            return "?" + param + (rest.empty() ? "" : "&" + rest);
        case Place::Last:
            return "?" + (rest.empty() ? "" : rest + "&") + param;
        case Place::Fragment:
            return (rest.empty() ? "" : "?" + rest) + "#" + param;
        case Place::InsideAnAddress:
            return "?redirect=https://other.contoso.com/cb?" + param +
                   (rest.empty() ? "" : "&" + rest);
        case Place::AfterASlashInAParameter:
            return "?next=/cb/" + param + (rest.empty() ? "" : "&" + rest);
        case Place::EncodedInAParameter: {
            std::string encoded = std::string(name) + "%3D";
            for (const char c : value)
                encoded += c == '%' ? std::string("%25") : std::string(1, c);
            return "?next=%2Fcb%3F" + encoded + (rest.empty() ? "" : "&" + rest);
        }
        case Place::InThePath:
            return rest.empty() ? "" : "?" + rest;
    }
    return {};
}

std::vector<Address> addresses() {
    const std::string_view schemes[] = {"https://", "http://"};
    const std::string_view hosts[] = {"fa-orders.azurewebsites.net",
                                      "localhost",
                                      "192.0.2.10",
                                      "[::1]",
                                      "[fe80::1%25eth0]",
                                      "[2001:db8::7]",
                                      "münchen.example"};
    const std::string_view ports[] = {":7071", ":", ""};
    const std::string_view paths[] = {"/api/orders", ""};
    const std::string_view extras[] = {"",
                                       "email=ops@contoso.com",
                                       "to=a:b@c",
                                       "next=/x@y",
                                       "to=a:b@c&mail=x@y",
                                       "redirect=https://other.contoso.com/cb?x=1",
                                       "redirect=https://u:p@other.contoso.com/cb"};
    const std::string_view names[] = {"code", "sig", "Code"};
    const Place places[] = {Place::Alone,
                            Place::First,
                            Place::Last,
                            Place::Fragment,
                            Place::InsideAnAddress,
                            Place::AfterASlashInAParameter,
                            Place::EncodedInAParameter,
                            Place::InThePath};
    std::vector<std::string> user_infos = {"", "ops@"};
    std::vector<std::string> user_passwords = {"", ""};
    for (const auto& password : passwords()) {
        user_infos.push_back("ops:" + password + "@");
        user_passwords.push_back(password);
    }
    std::vector<Address> out;
    std::size_t n = 0;
    for (const auto host : hosts)
        for (const auto port : ports)
            for (std::size_t u = 0; u < user_infos.size(); ++u)
                for (const auto path : paths)
                    for (const auto extra : extras)
                        for (const auto name : names)
                            for (const auto place : places) {
                                const auto value = name == "sig" ? kSignature : kKey;
                                out.push_back({std::string(schemes[n++ % 2]) + user_infos[u] +
                                                   std::string(host) + std::string(port) +
                                                   path_with_key(path, name, value, place) +
                                                   query_with_key(name, value, extra, place),
                                               user_passwords[u]});
                            }
    return out;
}

// The spellings of the address's secrets that must never show: the key, the signature and the
// password, as written and percent-decoded.
std::vector<std::string> secrets_of(const Address& address) {
    std::vector<std::string> secrets = {std::string(kKey), std::string(kSignature),
                                        percent_decode(kSignature)};
    if (!address.password.empty()) {
        secrets.push_back(address.password);
        secrets.push_back(percent_decode(address.password));
    }
    return secrets;
}

struct Leaks {
    int count = 0;
    std::string examples;

    void check(const Address& address, std::string_view text) {
        for (const auto& secret : secrets_of(address)) {
            if (text.find(secret) == std::string_view::npos) continue;
            if (++count <= 3) examples += "\n  " + address.url + "\n    -> " + std::string(text);
            return;
        }
    }
};

TEST(RequestAddress, NoReadingOfAnAddressLetsItsKeyOrPasswordThrough) {
    const auto all = addresses();
    Leaks logged, shown, answered;
    for (const auto& address : all) {
        const auto read = read_request_address(address.url);
        logged.check(address, read.logged);
        shown.check(address, read.shown);
        // An address curl cannot read is never sent, and no server echoes it.
        if (read.logged == kUnreadableAddress) continue;
        // A server that echoes the request into its answer, as sent and decoded.
        const std::string echo =
            "no route for " + address.url + " (" + percent_decode(address.url) + ")";
        answered.check(address, body_for_log(echo, request_secrets(read, {}), BodyEnd::Whole));
    }
    EXPECT_EQ(logged.count, 0) << "logged: " << logged.count << " of " << all.size() << ", as"
                               << logged.examples;
    EXPECT_EQ(shown.count, 0) << "shown: " << shown.count << " of " << all.size() << ", as"
                              << shown.examples;
    EXPECT_EQ(answered.count, 0) << "answers: " << answered.count << " of " << all.size() << ", as"
                                 << answered.examples;
}

}  // namespace
}  // namespace zolm::features
