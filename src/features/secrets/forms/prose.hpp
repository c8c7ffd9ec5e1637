#pragma once
// Prose after a name: a service's error text is a sentence, not a credential.

#include <string_view>

namespace zolm::features::secret_forms {

// Whether a sentence of plain words starts at `at`, as a service's error text has after a name
// and ": " ("MalformedToken: The credentials contained in the authorization header are not in
// the WRAP format. TrackingId:..."): three words or more of letters (`is_prose_word`), two of
// them of three small letters or more, parted by single blanks (a "," after a word allowed), up to
// a "." that ends the sentence: the text's end, a blank or a line end follows it. Not a value
// such as "hunter2", "Tq8#vLw2Zr" or "eyJ...", nor words without a sentence's end ("correct
// horse battery staple"). Or the names of the headers or fields a service asks for, two or more
// parted by ", ", one of them a secret's name, up to such a "." ("Request must contain one of the
// following authorization signature: aeg-sas-token, aeg-sas-key."): it names where a secret goes,
// and holds none. Reads no more than `kLongestProse` bytes.
bool is_prose_at(std::string_view text, std::size_t at);

}  // namespace zolm::features::secret_forms
