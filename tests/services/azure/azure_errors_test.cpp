/*
 * Pins how text printed by the Azure command line is sorted into expired session, missing role,
 * throttling or gateway trouble, and how a readable message is cut out of it. The three tests are
 * tables of literal inputs fed to pure text functions, so they share no state and can run in any
 * order. The rows near a boundary matter most: they fix which spellings must not match.
 */
#include <gtest/gtest.h>

#include "services/azure/azure_errors.hpp"

namespace zolm::azure {
namespace {

// Session wording wins over role wording: the first text holds both AuthorizationFailed and
// TokenExpired and must give SessionExpired. Matching minds case and exact spelling, so
// "authorizationfailed", a bare "Forbidden" and a "code" key with a blank after its colon stay
// Other.
TEST(AzureErrors, ClassifyAuthError) {
    const struct {
        const char* text;
        AuthErrorKind kind;
    } cases[] = {
        {"ERROR: AuthorizationFailed ... TokenExpired", AuthErrorKind::SessionExpired},
        {"(ExpiredAuthenticationToken) The access token expiry", AuthErrorKind::SessionExpired},
        {"InvalidAuthenticationToken", AuthErrorKind::SessionExpired},
        {"The access token has expired", AuthErrorKind::SessionExpired},
        {"Please run 'az login' to setup account.", AuthErrorKind::SessionExpired},
        {"AuthenticationFailed", AuthErrorKind::SessionExpired},
        {"AADSTS700082: The refresh token has expired", AuthErrorKind::SessionExpired},
        {"AADSTS500581 starts with a listed code", AuthErrorKind::SessionExpired},
        {"AADSTS50076 MFA", AuthErrorKind::SessionExpired},
        {"AuthorizationFailed: The client does not have", AuthErrorKind::MissingRole},
        {"does not have authorization to perform action 'x'", AuthErrorKind::MissingRole},
        {R"({"error":{"code":"Forbidden","message":"no"}})", AuthErrorKind::MissingRole},
        {"Operation returned an invalid status 'Forbidden(403)'", AuthErrorKind::MissingRole},
        {"InsufficientPrivileges", AuthErrorKind::MissingRole},
        {"authorizationfailed", AuthErrorKind::Other},
        {"Forbidden", AuthErrorKind::Other},
        {R"("code": "Forbidden")", AuthErrorKind::Other},
        {"", AuthErrorKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify_auth_error(c.text), c.kind) << c.text;
}

// Unlike the classifier above, case is ignored here, as "THROTTLED" shows. A reset connection and
// Errno 22 count as throttling, while a bare 502 is no gateway error.
TEST(AzureErrors, ThrottledAndGateway) {
    const struct {
        const char* text;
        bool throttled;
        bool gateway;
    } cases[] = {
        {"", false, false},
        {"Too Many Requests", true, false},
        {"status 429", true, false},
        {"Request was THROTTLED", true, false},
        {"('Connection aborted.', ConnectionResetError(104, 'Connection reset by peer'))", true,
         false},
        {"OSError: [Errno 22] Invalid argument", true, false},
        {"Service Unavailable", false, true},
        {"ServiceUnavailable", false, true},
        {"BadGateway", false, true},
        {"Bad Gateway", false, true},
        {"GatewayTimeout", false, true},
        {"Gateway Timeout", false, true},
        {"There was a network connectivity issue", false, true},
        {"HTTP 502", false, false},
        {"\xC3\x84 429", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_throttled(c.text), c.throttled) << c.text;
        EXPECT_EQ(is_gateway_error(c.text), c.gateway) << c.text;
    }
}

// No message and an empty message differ: the first gives nullopt, the second "". The value ends
// at the first quote, even an escaped one, and a spaced key on an earlier line hides the compact
// one after it.
TEST(AzureErrors, ExtractErrorMessage) {
    const struct {
        const char* text;
        std::optional<std::string> message;
    } cases[] = {
        {"ERROR: Bad Request\r\n{\"error\":{\"code\":\"X\",\"message\":\"The thing failed.\"}}",
         "The thing failed."},
        {"{\"message\": \"spaced\"}\n{\"message\":\"compact\"}", std::nullopt},
        {"{\"message\":\"runs to the end", std::nullopt},
        {"{\"message\":\"say \\\"hi\\\"\"}", "say \\"},
        {"no json here", std::nullopt},
        {"", std::nullopt},
        {"first\n\"message\":\"\"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extract_error_message(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace zolm::azure
