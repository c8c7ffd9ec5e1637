#pragma once
// Values that are a token by what they are made of, whatever their name, as the secret rule reads
// them (`secret_setting`). A word is judged by steps in this order, the first that decides giving
// the verdict; the plain readings come last and only decline what the make claimed, never what an
// issuer's mark did:
// 1. an issuer's mark (`marked_token_size`): a token from the mark, whatever its body reads as
//    ("dop_v1_<64 hex>");
// 2. what cannot be a token: fewer than 20 characters, a character but letters, digits, "-" and
//    "_", hex of one letter case (a commit, a GUID), a Logic App's run name
//    ("08585013417155355473473036511CU47");
// 3. the make of a token, piece by piece between "-" and "_": capitals and small letters that
//    change kind (capital, small letter, digit) as random text does, at one neighbour in four or
//    more with a digit, at one in two without ("T0kZ9qLm..."), or however often after a mark of two to
//    four small letters ("hf_..."); 32 letters and digits or more with a digit
//    ("PIX6EA6QOM66ZJOJYAEKCTBR6Y3Z4IXG"); capitals and small letters alone that change at one in
//    four; and the word whole where its pieces, read together, change as random text does
//    ("8D_Y0_2haglB0JnkCQaPQg-lV6...");
// 4. the plain readings: words run together, where letters alone change less often than random
//    text's ("XMLHttpRequestEventTarget"), a name of capitalised
//    words, acronyms, digits and versions ("ProcessOrderCreatedEventV2"), every piece one
//    ("SalesV3-OrderEventsTopic-NE2-Test01").

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// A character of a run of token characters: a letter, a digit, "+", "/", "=", "_", "-", "." or
// "~".
bool is_token_char(char c);

// A word of letters, digits, "-" and "_" that is a token by steps 2 to 4 (a mark, step 1, is
// found where the word stands in a text, by `find_long_token`).
bool is_token_word(std::string_view word);

// Whether a word of letters, digits, "-" and "_" holds letters and each of its pieces between "-"
// and "_" reads as a name, a run's name or digits alone, as step 4 reads it ("customerId",
// "UnauthorizedRequestException", "b2bImportTriggerLine", "orders-01"); not a random token's
// pieces ("Kq7Lm2Px9Wd").
bool word_reads_as_name(std::string_view word);

// Finds the tokens wherever they stand in a text, reading once each run of token characters:
// letters, digits and "+", "/", "=", "_", "-", ".", "~", a "=" with more after it parting two runs
// ("ENDPOINT_REF=ghp_...") but inside a token its issuer marked at the run's start and writes with
// one (`marked_format_end`: "ATATT3...=9D4156DA"). The tokens, without the quotes around them and
// the "." that ends a sentence, by the same steps, each word of a run between "/", ".", "~" and "+"
// read once:
// 1. a word that starts with an issuer's mark: the run from there;
// 2.-4. a word that is a token by itself (`is_token_word` and no plain words, see below): the
//    run whole ("token=ghp_...", "<token>."), but the token words alone in a path of names, where
//    two words or more beside them read as names, one of three small letters or more, and the run
//    is no base64 ("/mnt/share/<token>/in"), and in the rest of an address after its "://";
// then the run whole, where no word is a token by itself: not a GUID, alone or joined by "+" to a
// name as App Service writes an app's owner ("<subscription id>+rg-orders-WestEuropewebspace"), 32
// characters or more, or 20 with a "+", "/" or "="; letters, and digits or capitals and small
// letters that change case at one neighbour in four or more; and no plain words, unless base64 (a
// "+", or "=" at its end, with 32 characters or more, a "+" or a digit). Plain words: each word
// that mixes capitals with digits or small letters reads as a name
// ("sb-orders-prod-01.servicebus.windows.net",
// ".../resourceGroups/DefaultResourceGroup-EUS2/.../ASP-rgops-P2v3"); random text cut into short
// words mixes its kinds in nearly every one, some reading as no name ("Kb1mU/AnqSmw").
void find_long_token(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
