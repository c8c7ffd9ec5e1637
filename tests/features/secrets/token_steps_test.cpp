// The token reader's steps, in their order, each with words it decides: an issuer's mark, what
// cannot be a token, the make of a token, and the plain readings, which only decline. The cases
// where two steps could disagree show that the earlier one decides.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "features/secrets/forms/tokens.hpp"

namespace zolm::features {
namespace {

using secret_forms::find_long_token;
using secret_forms::is_token_word;

const std::string kHex64(64, 'a');

// What `find_long_token` finds in a text.
std::vector<std::string> long_tokens(std::string_view text) {
    Spans found;
    find_long_token(text, found);
    std::vector<std::string> texts;
    for (const auto& [begin, end] : found)
        texts.emplace_back(text.substr(begin, end - begin));
    return texts;
}

// A word alone, judged by `is_token_word`: the steps after the issuer's mark, which the reader of
// a text takes first.
TEST(TokenSteps, AWordIsJudgedByTheFirstStepThatDecides) {
    const struct {
        std::string word;
        bool token;
    } cases[] = {
        // What cannot be a token: too short, whatever its make.
        {"Kb1mUAnqSmwQ9zT4pL", false},
        // ...hex of one letter case: a commit, a digest, however long.
        {"9fceb02d0ae598e95dc970b74767f19372d61af8", false},
        {"E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855", false},
        // ...a GUID, its pieces and its whole hex of one case.
        {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", false},
        // ...a Logic App's run name, though it has the make of a key of capitals and digits.
        {"08585013417155355473473036511CU47", false},

        // The make of a token: capitals and small letters that change as random text's do.
        {"T0kZ9qLmX2vB7nR4pW8sY1cD", true},
        {"AbCdEfGhIjKlMnOpQrStUvWx", true},
        // ...32 letters and digits or more with a digit: an access token in small letters, a
        // base32 seed and a key of 36 capitals and digits, none of them acronyms run together.
        {"p4k9x2m7q1w8e3r6t5y0u9i8o7p6a5s4", true},
        {"PIX6EA6QOM66ZJOJYAEKCTBR6Y3Z4IXG", true},
        {"K7Q2M9X4T1B8N3V6C5Z0L2P7R4W9H1J6D3F8", true},
        // ...no make: letters of one case, or capitals and small letters that seldom change.
        {"orders-integration-queue-westeurope-01", false},
        {"ApplicationInsightsConnection", false},
        // ...after a mark of two to four small letters, capitals and small letters however often
        // they change; the same body alone has no make.
        {"hf_qwrtzpsdfghjklmnbvcxyQWRTZPSDFGH", true},
        {"qwrtzpsdfghjklmnbvcxyQWRTZPSDFGH", false},
        // ...pieces between "-" and "_" that are random text cut short, read together.
        {"Kb1mU_AnqSmw-Qz9xT_4pLw", true},

        // The plain readings, which decline what the make claimed: words run together...
        {"XMLHttpRequestEventTarget", false},
        {"getElementsByTagName", false},
        // ...a name of capitalised words, acronyms, digits and versions, whole or piece by piece.
        {"ProcessOrderCreatedEventV2", false},
        {"LogicAppToAPIMToSAPFlow", false},
        {"usp_GetOrdersByCustomerIDAndDateRangeV2", false},
        {"SalesV3-OrderEventsTopic-NE2-Test01", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_token_word(c.word), c.token) << c.word;
}

// In a text, an issuer's mark is the first step: the run is a token from the mark, though its body
// is hex of one case, which the steps after it would take for an id.
TEST(TokenSteps, AnIssuersMarkDecidesBeforeTheWordsMake) {
    const std::string marked = "dop_v1_" + kHex64;
    EXPECT_FALSE(is_token_word(marked));
    const struct {
        std::string text;
        std::vector<std::string> found;
    } cases[] = {
        // The issuer's mark: the run from it, whatever its body reads as.
        {"DO_TOKEN=" + marked, {marked}},
        {"shpat_" + kHex64.substr(0, 32), {"shpat_" + kHex64.substr(0, 32)}},
        {"key AKIAIOSFODNN7EXAMPLE.", {"AKIAIOSFODNN7EXAMPLE"}},
        // Without a mark, hex of one case and a GUID are ids.
        {"run " + kHex64 + " failed", {}},
        {"id=3f2504e0-4f89-11d3-9a0c-0305e82c3301", {}},
        // A word that is a token by its make, with the words beside it.
        {"token=T0kZ9qLmX2vB7nR4pW8sY1cD", {"T0kZ9qLmX2vB7nR4pW8sY1cD"}},
        {"/mnt/share/T0kZ9qLmX2vB7nR4pW8sY1cD/in", {"T0kZ9qLmX2vB7nR4pW8sY1cD"}},
        // Names and host names, each word read as one, are no tokens.
        {"sb-orders-prod-01.servicebus.windows.net", {}},
        {"Contoso.Orders.ProcessOrderCreatedEventV2.Handler", {}},
        // A GUID joined by "+" to a name is no base64 (which writes no "-"): an app's owner as App
        // Service writes it. A token after the "+" is still one, and so is base64 with a "+".
        {"owner=3f2504e0-4f89-11d3-9a0c-0305e82c3301+rg-orders-EastUS2webspace-Linux", {}},
        {"3f2504e0-4f89-11d3-9a0c-0305e82c3301+T0kZ9qLmX2vB7nR4pW8sY1cD",
         {"3f2504e0-4f89-11d3-9a0c-0305e82c3301+T0kZ9qLmX2vB7nR4pW8sY1cD"}},
        {"sig=Kx9m+Lq2wAbT0kZ9qLmRt6yUi2OpAs8DfGh==", {"Kx9m+Lq2wAbT0kZ9qLmRt6yUi2OpAs8DfGh=="}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(long_tokens(c.text), c.found) << c.text;
}

}  // namespace
}  // namespace zolm::features
