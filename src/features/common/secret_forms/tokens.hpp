#pragma once
// Values that are a token by what they are made of, whatever their name, as the secret rule reads
// them (`secret_setting`): keys, signed tokens, credentials after the word that announces them.

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// A word of letters, digits, "-" and "_" with the make of a token, as a person or a program never
// names anything:
// - 20 characters or more with capitals and small letters that change from one kind to another
//   (capital, small letter, digit) as random text does: at one neighbour in four or more where it
//   holds a digit ("T0kZ9qLm..."), at one in two or more where it holds none
//   ("AbCdEfGhIjKlMnOpQrStUvWx"); a name in camel case changes at the start of each word only
//   ("ApplicationInsights2024Export", "userAssignedIdentities");
// - 32 letters and digits or more, nothing else, with a digit: a key in hex digits, a personal
//   access token in small letters and digits.
// A GUID is neither: its digits are hex digits of one case, in groups parted by "-".
bool is_token_word(std::string_view word);

// Finds a whole value that is one token of 32 characters or more: letters, digits and "+", "/",
// "=", "_", "-", ".", "~", with both letters and digits, as base64 keys, hex keys and signed
// tokens are, bare or in one pair of double or single quotes (as az prints a key it was asked for
// with "--query", which "K=$(az ...)" keeps); the token, without its quotes. A GUID is none, and
// neither is a value made of plain words: without "+" or "=", and with no word between "/", ".",
// "~", "-" or "_" that has the make of a token (`is_token_word`) or that holds capitals and digits
// other than as hex digits ("8D", "Y0"), but where such a word is built as a name is (capitalised
// words and capitals, digits at their end: "EUS2", "OrdersV2", "EastUS2LinuxDynamicPlan") and the
// words have fewer than three parts in ten characters, as names have and a random token's pieces
// do not: a host name ("sb-orders-prod-01.servicebus.windows.net"), a resource ID or another path
// (".../resourceGroups/DefaultResourceGroup-EUS2/..."), words parted by "-"
// ("orders-integration-queue-westeurope-01", "OrdersV2-IntegrationEvents-WE1-Prod").
void find_long_token(std::string_view text, Spans& found);

// Finds, in the lower-cased value, the credentials that a marker announces: after
// "sharedaccesssignature" the value of the signature's "sig" parameter, or the credentials whole
// when they have none; after "bearer" and a blank the token; and where the whole value is Basic
// credentials, "basic", a blank and one word of token characters (the encoded "user:password"),
// that word. A blank is any white space but a line end, a no-break space too. Where no
// credentials follow a marker ("Bearer " at the end), the marker stands for them. The credentials
// run to the next white space, and each stretch of them is read once, whatever markers it holds.
void find_announced_credentials(std::string_view lower, Spans& found);

}  // namespace zolm::features::secret_forms
