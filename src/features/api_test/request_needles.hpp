#pragma once
// The texts of a request that a server may write back in an answer, gathered as the needles the
// activity log masks in a logged answer (body_for_log): the request tester and the trigger panel
// add what the request carries, `request_secrets` says where each part of a request goes.

#include <string>
#include <string_view>
#include <unordered_set>

#include "base/packed_texts.hpp"

namespace zolm::features {

class RequestNeedles {
  public:
    // A value taken for a secret, whatever its length: as written, percent-decoded and
    // form-decoded ("+" for a blank); and its first 6 to 10 characters before a quote and its last
    // after one, as a JSON parser's error quotes them ("Unexpected token '}', ...\"2024!xyz\",}\"
    // is not valid JSON" for a password "Winter2024!xyz" before a trailing comma). The masking
    // finds a needle shorter than kShortestTypedValueKeptOut only as a whole word.
    void add_secret(std::string_view value);

    // A value a person typed, which stays out of the log whether it holds a secret or not once long
    // enough that masking it hides nothing else: the whole value when it has kShortestTypedValueKeptOut
    // characters or more, and each word of it as long, words parted at white space, quotes and
    // "; , & = : ( ) [ ] { } < >" (a server that reads a value as pairs, a list or a query quotes
    // a part of it: "acct:{signature}", "Password={password};"), in the value as written and
    // percent- and form-decoded. Each in the spellings add_secret adds, without its pieces: it is
    // no secret unless the rule says so.
    void add_typed(std::string_view value);

    // Credentials as a header carries them: whole, the credentials after their scheme ("Bearer
    // {token}", "SharedKey {account}:{signature}"), and Basic credentials as a server decodes them
    // (white space dropped, padding added where it is left out, the URL-safe alphabet too) with
    // their user and password. Of those, a password is a secret whatever its length; the
    // credentials after a scheme and a user only when kShortestTypedValueKeptOut characters long
    // or more ("Bearer test" and a user "api" would mask "/api/test/"): the whole value covers
    // them.
    void add_credentials(std::string_view value);

    // The needles, each once (but the quoted pieces of add_secret, which two secrets seldom
    // share); with, for a needle holding characters past ASCII, each run of
    // kShortestTypedValueKeptOut ASCII characters or more in it, and the needle as a server that
    // reads its bytes as Latin-1 echoes it ("Grüße2024" as "GrÃ¼Ã\u009Fe2024", which the masking
    // finds raw and JSON-escaped: "Gr\u00c3\u00bc..."); for one that is no UTF-8, the needle as
    // an answer holding it is read (each invalid sequence as U+FFFD).
    PackedTexts take() &&;

  private:
    // The value as written, percent-decoded and form-decoded.
    void add_spellings(std::string_view value);
    void add_words(std::string_view value);

    PackedTexts needles_;
    PackedTexts quoted_pieces_;                // add_secret's pieces as a parser quotes them
    std::unordered_set<std::string> secrets_;  // the secrets added, each once
};

}  // namespace zolm::features
