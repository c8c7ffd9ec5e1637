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

// A token written out is masked from "SharedAccessSignature" through the blanks after it to the
// next blank, quote, comma or markup, wherever it stands: several in a row, one at the very end,
// the word with nothing but blanks after it.
TEST(MaskSecrets, EveryTokenWrittenOut) {
    const std::string token = "SharedAccessSignature sr=https%3a%2f%2fh%2fq&sig=S1g%3d&se=1&skn=k";
    const struct {
        const char* what;
        std::string text;
        std::string masked;
    } cases[] = {
        {"in a header line", "Authorization: " + token + "\r\nHost: h",
         "Authorization: ••••••••\r\nHost: h"},
        {"in JSON", R"({"auth":")" + token + R"(","n":1})", R"({"auth":"••••••••","n":1})"},
        {"in markup", "<p>" + token + "</p>", "<p>••••••••</p>"},
        {"quoted", "'" + token + "'", "'••••••••'"},
        {"at the very end", "sent " + token, "sent ••••••••"},
        {"alone", token, "••••••••"},
        {"two apart", token + ", " + token, "••••••••, ••••••••"},
        {"two with one mark between", token + "," + token, "••••••••,••••••••"},
        {"the word twice, run together", "SharedAccessSignatureSharedAccessSignature x",
         "•••••••• x"},
        {"tabs and blanks before the value", "SharedAccessSignature \t sr=1&sig=2 rest",
         "•••••••• rest"},
        {"only blanks after the word", "SharedAccessSignature   ", "••••••••"},
        {"a line feed after the word", "SharedAccessSignature\nsr=1", "••••••••\nsr=1"},
        {"the word then a quote", "\"SharedAccessSignature\"", "\"••••••••\""},
        {"another case is another word", "sharedaccesssignature sr=1",
         "sharedaccesssignature sr=1"},
        {"a key in a connection string", "Endpoint=sb://n/;SharedAccessKey=K3y=;EntityPath=q",
         "Endpoint=sb://n/;SharedAccessKey=••••••••;EntityPath=q"},
        {"no token", "nothing to hide", "nothing to hide"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mask_secrets(c.text, {}), c.masked);
    }

    // Many tokens in a large text, each between other text.
    std::string text;
    std::string masked;
    for (int i = 0; i < 20'000; ++i) {
        text += "line " + std::to_string(i) + ": " + token + "\n";
        masked += "line " + std::to_string(i) + ": ••••••••\n";
    }
    EXPECT_TRUE(mask_secrets(text, {}) == masked);
}

// A secret that shares bytes with a token written out, or with another secret, is masked whole:
// masking one first would break the other's occurrence and leave the rest of it in the clear.
TEST(MaskSecrets, OverlappingSecretsAndTokensAreMaskedTogether) {
    EXPECT_EQ(mask_secrets("u:pw1SharedAccessSignature2@h", {"pw1SharedAccessSignature2"}),
              "u:••••••••");
    EXPECT_EQ(mask_secrets("user:p?code=K2@h?code=K1", {"K2@h", "user:p?code=K2", "K1"}),
              "••••••••?code=••••••••");
}

}  // namespace
}  // namespace zolm::azure
