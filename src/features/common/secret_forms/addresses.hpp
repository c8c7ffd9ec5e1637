#pragma once
// Addresses inside a setting's value that carry a secret, as the secret rule reads them
// (`secret_setting`).

#include <string_view>

namespace zolm::features::secret_forms {

// Whether a word of the value (a text without white space) holds an address with a password in
// its user information ("scheme://user:password@host"):
// - any scheme but http and https ("mongodb://", "redis://", "amqp://"...): the user information
//   runs to the last "@" of the word, whatever it holds ("mongodb://acct:4711/Cd==@host"). The
//   first such address has the longest, so it alone is read;
// - http and https: where `UserInfoReader` says it ends, read to the end of the word, past any
//   later "://" ("https://user:pa://ss@host").
// The "://" are read from the left, and one reader reads every http and https address of the
// word, so the word is read once however many it holds.
bool has_address_secret(std::string_view text);

}  // namespace zolm::features::secret_forms
