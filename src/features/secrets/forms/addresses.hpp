#pragma once
// Addresses inside a setting's value that carry a secret, as the secret rule reads them
// (`secret_setting`).

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Finds, in each word of the value (a text without white space), the secrets of its addresses, in
// their user information or, for a web address (http, https), in its path:
// - the password of user information ("scheme://user:password@host"), and each word of its user
//   that has the make of a token ("https://ghp_...@github.com/", a personal access token before
//   "@"): a word of letters and digits, 20 or more of them with both, or one with the make of a
//   token (`is_token_word`); a user such as "ops" or "deploy" is none. Past http and https the
//   user information runs to the last "@" of the word, whatever it holds; with http and https it
//   ends where `UserInfoReader` says, past a "://" in a password;
// - each run of letters, digits, "-" and "_" in a path that has the make of a token
//   (`is_token_word`): a webhook's address whose secret is in its path
//   ("https://hooks.slack.com/services/T0A1B2C3D/B0A1B2C3D/AbCdEfGhIjKlMnOpQrStUvWx"). Names, a
//   GUID, a resource ID are none ("/subscriptions/<guid>/resourceGroups/rg-orders/...");
// - each segment of such a path that is a key by the shape of a known provider's address,
//   whatever it holds (`webhook_key_segments`: a Slack token without a digit, a Mattermost
//   hook's id on any host); the host is what stands between "://" and the path, past its last
//   "@", without its port.
// Only the words with a "://" are read. The "://" are read from the left, and one reader reads the user information of every http and
// https address of the word, so the word is read a few times at most however many it holds.
void find_address_secrets(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
