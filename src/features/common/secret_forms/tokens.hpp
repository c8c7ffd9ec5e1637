#pragma once
// Values that are a token by what they are made of, whatever their name, as the secret rule reads
// them (`secret_setting`): keys, signed tokens, credentials after the word that announces them,
// private keys.

#include <string_view>

namespace zolm::features::secret_forms {

// A whole value that is one token of 32 characters or more: letters, digits and "+", "/", "=",
// "_", "-", ".", "~", with both letters and digits, as base64 keys, hex keys and signed tokens
// are. A GUID is none.
bool is_long_token(std::string_view text);

// Whether the lower-cased value holds a marker that a secret follows or stands in (a shared access
// signature, "Bearer " credentials, a private key) or is Basic credentials: "basic " and one word
// of token characters (the encoded "user:password").
bool has_announced_credential(std::string_view lower);

}  // namespace zolm::features::secret_forms
