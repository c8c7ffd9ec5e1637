// Base64 decoding: what the encoder writes comes back, padding or none, and a text that is no
// encoding gives nothing.

#include "services/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zolm::services {
namespace {

TEST(Base64, DecodesWhatIsEncodedWithOrWithoutPadding) {
    for (const std::string bytes : {"", "a", "ab", "abc", "ops:S3kr%40Pw99", "\xFF\x01\xFE"}) {
        SCOPED_TRACE(bytes);
        std::string encoded = base64_encode(bytes);
        EXPECT_EQ(base64_decode(encoded), bytes);
        while (encoded.ends_with('='))
            encoded.pop_back();
        EXPECT_EQ(base64_decode(encoded), bytes) << "padding left out";
    }
    EXPECT_EQ(base64_decode("+/+/"), std::string("\xFB\xFF\xBF"));
}

TEST(Base64, ATextThatIsNoEncodingGivesNothing) {
    for (const std::string text :
         {"YW*j", "YW Jj", "Y", "YWJjZ", "YQ=", "YQ===", "Y=Q=", "YQ==YQ==", "-_-_"}) {
        EXPECT_EQ(base64_decode(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace zolm::services
