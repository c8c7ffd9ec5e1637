#pragma once
// The texts of a request that a server may write back in an answer, gathered as the needles the
// activity log masks in a logged answer (body_for_log): the request tester and the trigger panel
// add what the request carries, `request_secrets` says where each part of a request goes.

#include <string>
#include <string_view>
#include <vector>

namespace zolm::features {

class RequestNeedles {
  public:
    // A value taken for a secret, whatever its length: as written, percent-decoded and
    // form-decoded ("+" for a blank).
    void add_secret(std::string_view value);

    // A value a person typed, which stays out of the log whether it holds a secret or not once long
    // enough that masking it hides nothing else: the whole value when it has kShortestKeptValue
    // characters or more, and each word of it as long, words parted at white space, quotes and
    // "; , & = : ( ) [ ] { } < >" (a server that reads a value as pairs, a list or a query quotes
    // a part of it: "acct:{signature}", "Password={password};"), in the value as written and
    // percent- and form-decoded. Each as add_secret adds it.
    void add_typed(std::string_view value);

    // Credentials as a header carries them: whole, the credentials after their scheme ("Bearer
    // {token}", "SharedKey {account}:{signature}"), and Basic credentials as a server decodes them
    // (white space dropped, padding added where it is left out, the URL-safe alphabet too) with
    // their user and password.
    void add_credentials(std::string_view value);

    // The needles, each once, the longest first; with, for a needle holding characters past ASCII,
    // each run of kShortestKeptValue ASCII characters or more in it (what a server that reads bytes
    // as Latin-1 echoes unchanged), and for one that is no UTF-8, the needle as an answer holding it
    // is read (each invalid sequence as U+FFFD).
    std::vector<std::string> take() &&;

  private:
    void add_words(std::string_view value);

    std::vector<std::string> needles_;
};

}  // namespace zolm::features
