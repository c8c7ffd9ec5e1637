#pragma once
// Prose after a name: a service's error text is a sentence, not a credential. Its words are
// written as people write words (`is_written_word`), which other readers ask of a word too.

#include <string_view>

namespace zolm::features::secret_forms {

// Whether a word is letters alone, in one of the cases people write a word in: all small, all
// capitals, or a capital then small letters ("Password"; not "KFvWBW", as random letters mix them).
bool is_written_word(std::string_view word);

// Whether a sentence of plain words starts at `at`, as a service's error text has after a name
// and ": " ("MalformedToken: The credentials contained in the authorization header are not in
// the WRAP format. TrackingId:..."): three words or more of letters (`is_written_word`), two of
// them of three small letters or more, parted by single blanks (a "," after a word allowed), up to
// a "." that ends the sentence: the text's end, a blank or a line end follows it. Not a value
// such as "hunter2", "Tq8#vLw2Zr" or "eyJ...", nor words without a sentence's end ("correct
// horse battery staple"). Reads no more than `kLongestProse` bytes.
bool is_prose_at(std::string_view text, std::size_t at);

// Whether a list of the names that secrets go under starts at `at`, as a service's error text
// names the headers or fields it asks for ("Request must contain one of the following
// authorization signature: aeg-sas-token, aeg-sas-key."): two plain names or more
// (`is_plain_name`) of letters, digits, "-" and "_", parted by ", ", one of them a secret's name
// (`has_secret_name`), up to a "." that ends the sentence. After a name that is a word of the
// sentence it names where a secret goes, and holds none; after a setting's secret name it is the
// value ("DB_PASSWORD: Blue-Sky, Red-Token."): the pair reader asks the name first. Reads no more
// than `kLongestProse` bytes.
bool is_secret_names_list_at(std::string_view text, std::size_t at);

// Whether a name reads as a service's error code, before which a sentence is its message: two
// words or more, one of them a word of failure ("MalformedToken", "ExpiredToken",
// "InvalidAuthenticationToken", "invalid_token", "SignatureDoesNotMatch", "TokenExpired"). A
// setting's or a member's name ("password", "DbPassword") is none: a sentence under it is its
// value, a passphrase as readily as a message ("password: Correct horse battery staple.").
bool is_error_code(std::string_view name);

}  // namespace zolm::features::secret_forms
