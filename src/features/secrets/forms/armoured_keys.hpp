#pragma once
// A key in the armour that PEM, OpenSSH and OpenPGP write around it, as the secret rule reads it
// (`secret_setting`): a private key's is a secret, a public key's or a certificate's carries none.

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Finds, in the lower-cased value, each private key's armour: from a line that opens one,
// "-----begin ", a label that holds "private key", and "-----" on the same line ("-----BEGIN
// PRIVATE KEY-----", "-----BEGIN RSA PRIVATE KEY-----", "-----BEGIN PGP PRIVATE KEY BLOCK-----"),
// to the end of the next line that holds "-----end ", or to the value's end. A public key or a
// certificate is none. Each label is read up to the next "-----" or line end, and the search for
// the next opening goes on past the armour found.
void find_private_key_armour(std::string_view lower, Spans& found);

// Whether the lower-cased value is, whole, a public key or a certificate in armour: a line
// "-----begin " and a label without "private" and "-----", lines of base64 and blank lines, a PGP
// block's header lines ("name: text") before them, and "-----end " with the same label and "-----"
// last. Its body carries no pair, whatever letters stand before a "=" of its padding
// ("...DEuPw3w=="). Read once, line by line.
bool is_public_armour(std::string_view lower);

}  // namespace zolm::features::secret_forms
