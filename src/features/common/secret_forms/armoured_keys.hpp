#pragma once
// A key in the armour that PEM, OpenSSH and OpenPGP write around it, as the secret rule reads it
// (`secret_setting`): a private key's is a secret, a public key's or a certificate's carries none.

#include <string_view>

namespace zolm::features::secret_forms {

// Whether the lower-cased value holds a line that opens a private key's armour: "-----begin ",
// a label that holds "private key", and "-----" on the same line ("-----BEGIN PRIVATE
// KEY-----", "-----BEGIN RSA PRIVATE KEY-----", "-----BEGIN PGP PRIVATE KEY BLOCK-----"). A
// public key or a certificate is none. Each label is read up to the next "-----" or line end.
bool has_private_key_armour(std::string_view lower);

// Whether the lower-cased value is, whole, a public key or a certificate in armour: a line
// "-----begin " and a label without "private" and "-----", lines of base64 and blank lines, a PGP
// block's header lines ("name: text") before them, and "-----end " with the same label and "-----"
// last. Its body carries no pair, whatever letters stand before a "=" of its padding
// ("...DEuPw3w=="). Read once, line by line.
bool is_public_armour(std::string_view lower);

}  // namespace zolm::features::secret_forms
