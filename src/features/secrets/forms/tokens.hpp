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
// - 20 capitals and small letters or more, nothing else, that do not read as words run together
//   as names in camel case do ("ApplicationInsightsConnection", "OrdersIntegrationEventsTopic");
// - 32 letters and digits or more, nothing else, with a digit: a key in hex digits, a personal
//   access token in small letters and digits;
// - or with a piece between "-" and "_" of 20 characters or more that has such a make and is not
//   plain words (see `find_long_token`), or that mixes capitals and small letters after a mark of
//   two to four small letters ("hf_...", "xoxb-...-...-...").
// A GUID is none: its digits are hex digits of one case, in groups parted by "-".
bool is_token_word(std::string_view word);

// Finds the tokens wherever they stand in a text, reading once each run of token characters:
// letters, digits and "+", "/", "=", "_", "-", ".", "~", a "=" with more after it parting two runs
// ("ENDPOINT_REF=ghp_..."). The tokens, without the quotes around them:
// - each word of a run, between "/", ".", "~" and "+", that is a token of 20 characters or more
//   (`is_token_word`) and not plain words, alone: in a sentence, after "=", as a path's segment, in
//   a query, as XML text ("ghp_...", "xoxb-...", "hf_...");
// - but where the run holds a "+" or ends in "=", as base64 does, or holds no such word, the run
//   whole where it is a token of 32 characters or more with both letters and digits, as base64
//   keys, hex keys and signed tokens are. A GUID is none, and neither are plain words: without "+"
//   or "=", and with no word between "/", ".", "~", "-" or "_" that has the make of a token
//   (`is_token_word`) or that holds capitals and digits other than as hex digits ("8D", "Y0"),
//   but where such a word is built as a name is (capitalised words and capitals, digits at their
//   end or a version after them: "EUS2", "OrdersV2", "EastUS2LinuxDynamicPlan", "P2v3") and the
//   words have fewer than three parts of letters in ten characters, as names have and a random
//   token's pieces do not: a host name ("sb-orders-prod-01.servicebus.windows.net"), a resource ID
//   or another path (".../resourceGroups/DefaultResourceGroup-EUS2/.../ASP-rgops-P2v3"), words
//   parted by "-" ("orders-integration-queue-westeurope-01",
//   "SalesV3-OrderEventsTopic-NE2-Test01").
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
