#pragma once
// Values that are a token by what they are made of, whatever their name, as the secret rule reads
// them (`secret_setting`): keys, signed tokens, tokens their issuers mark.

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// A character of a run of token characters: a letter, a digit, "+", "/", "=", "_", "-", "." or
// "~".
bool is_token_char(char c);

// A word of letters, digits, "-" and "_" with the make of a token, as a person or a program never
// names anything:
// - 20 characters or more with capitals and small letters that change from one kind to another
//   (capital, small letter, digit) as random text does: at one neighbour in four or more where it
//   holds a digit ("T0kZ9qLm..."), at one in two or more where it holds none
//   ("AbCdEfGhIjKlMnOpQrStUvWx");
// - 20 capitals and small letters or more, nothing else, that do not read as words run together
//   as names in camel case do ("ApplicationInsightsConnection", "OrdersIntegrationEventsTopic");
// - 32 letters and digits or more, nothing else, with a digit: a personal access token in small
//   letters and digits;
// - or with a piece between "-" and "_" of 20 characters or more that has such a make and is not
//   plain words (see `find_long_token`), or that mixes capitals and small letters after a mark of
//   two to four small letters ("hf_...", "xoxb-...-...-...") and reads as no name.
// None reads as a name, each piece between "-" and "_" built of capitalised words, acronyms,
// digits at a word's end and versions ("LogicAppToAPIMToSAPFlow", "ExportSQLToADLSGen2Daily",
// "usp_GetOrdersByCustomerIDAndDateRangeV2"), or is a Logic App's run name
// ("08585013417155355473473036511CU47"); and none is hex digits of one letter case, a hash, an id
// or a digest (a GUID, a trace id, a commit): a key in hex is found by the name it stands under.
bool is_token_word(std::string_view word);

// Finds the tokens wherever they stand in a text, reading once each run of token characters:
// letters, digits and "+", "/", "=", "_", "-", ".", "~", a "=" with more after it parting two runs
// ("ENDPOINT_REF=ghp_..."). The tokens, without the quotes around them, each the whole run that
// holds it, but for the "." that ends a sentence:
// - a run that starts with a token its issuer marks ("ghp_", "glpat-", "xoxb-", "AKIA", an Entra
//   ID client secret's "Q~"...: `marked_token_size`), from that mark;
// - a run with a word between "/", ".", "~" and "+" that is a token of 20 characters or more
//   (`is_token_word`) and not plain words: in a sentence, after "=", in a query, as XML text
//   ("ghp_...", "xoxb-...", "hf_..."); but in a path of names, where two words or more beside it
//   read as names, one of them of small letters ("/mnt/share/<token>/in"), and in the rest of an
//   address after its "://", the token words alone;
// - a run with no such word, with letters, and digits or capitals and small letters that change
//   case at one neighbour in four or more, as random text does, of 32 characters or more, or of
//   20 with a "+", "/" or "=", where it is base64 (a "+", or "=" at its end, and 32 characters or
//   more, a "+" or a digit) or not plain words. A GUID is none, and
//   neither are plain words: no word between "/", ".", "~", "-" or "_" that has the make of a
//   token, or that mixes capitals with digits or small letters other than as hex digits ("8D",
//   "Y0", "Kb1mU"), but where such a word reads as a name (see `is_token_word`): a host name
//   ("sb-orders-prod-01.servicebus.windows.net"), a resource ID or another path
//   (".../resourceGroups/DefaultResourceGroup-EUS2/.../ASP-rgops-P2v3"), words parted by "-"
//   ("orders-integration-queue-westeurope-01", "SalesV3-OrderEventsTopic-NE2-Test01").
void find_long_token(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
