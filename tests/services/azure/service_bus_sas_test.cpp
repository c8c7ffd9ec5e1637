#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "services/azure/service_bus_sas.hpp"

namespace zolm::azure {
namespace {

TEST(UrlEncode, KeepsOnlyUnreservedBytes) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"https://h/q", "https%3a%2f%2fh%2fq"},
        {"a b+c=", "a%20b%2bc%3d"},
        {"$DeadLetterQueue", "%24DeadLetterQueue"},
        {"\xC3\xA9", "%c3%a9"},  // é: one escape per byte
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(url_encode(text), encoded) << text;
}

// Expected signatures computed apart from this code, from the string to sign and the key:
//   printf '%s\n%s' 'https%3a%2f%2fzolm-test.servicebus.windows.net%2fmyqueue' 1700000300 |
//     openssl dgst -sha256 -hmac 'k3yW1thPadding+/Ab==' -binary | base64
//   -> +Zh/HmvAHdJzj1wwaA2KrJ4mxrxcEd9hqiCW1Q8osG0=
//   printf '%s\n%s' 'https%3a%2f%2fzolm-test.servicebus.windows.net%2forders%2f%24deadletterqueue'
//     1700000300 | openssl dgst -sha256 -hmac 'k3yW1thPadding+/Ab==' -binary | base64
//   -> cCkYS9MeOvq8Zq6JzeBkmcNLQ+OON9r36/q5WZAEGaE=
// The key is used as written (its "==" included), not base64-decoded.
TEST(SasToken, ByteForByteAgainstIndependentVectors) {
    const std::string host = "zolm-test.servicebus.windows.net";
    const std::string key = "k3yW1thPadding+/Ab==";

    const auto queue =
        make_sas_token(host, "RootManageSharedAccessKey", key, "MyQueue", 1700000300);
    EXPECT_EQ(queue.resource_uri, "https://zolm-test.servicebus.windows.net/myqueue");
    EXPECT_EQ(queue.string_to_sign,
              "https%3a%2f%2fzolm-test.servicebus.windows.net%2fmyqueue\n1700000300");
    EXPECT_EQ(queue.text,
              "SharedAccessSignature "
              "sr=https%3a%2f%2fzolm-test.servicebus.windows.net%2fmyqueue"
              "&sig=%2bZh%2fHmvAHdJzj1wwaA2KrJ4mxrxcEd9hqiCW1Q8osG0%3d"
              "&se=1700000300&skn=RootManageSharedAccessKey");

    // A dead-letter sub-queue is signed whole, "$" included; an empty key name leaves "skn=".
    const auto dead = make_sas_token(host, "", key, "Orders/$DeadLetterQueue", 1700000300);
    EXPECT_EQ(dead.text,
              "SharedAccessSignature "
              "sr=https%3a%2f%2fzolm-test.servicebus.windows.net%2forders%2f%24deadletterqueue"
              "&sig=cCkYS9MeOvq8Zq6JzeBkmcNLQ%2bOON9r36%2fq5WZAEGaE%3d&se=1700000300&skn=");
}

}  // namespace
}  // namespace zolm::azure
