#pragma once
// Lines of a name and a value parted by blanks alone, as the secret rule reads them
// (`secret_setting`): a Java properties file's ("spring.datasource.password s3cret"), redis's
// ("requirepass s3cret"), Fluent Bit's ("    HTTP_Passwd   s3cret"), and netrc's entries
// ("machine api.contoso.com login svc password s3cret").

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Whether a line's first word is one of redis's directives that a password follows: the server's
// own and the one it gives its master ("requirepass", "masterauth").
bool is_password_directive(std::string_view name);

// Finds, line by line, each value as the rules judge it (secret_rules.hpp):
// - the value of a line of exactly two words, indented or not: a name made of a name's characters
//   (`name_run_end`) and a value worth hiding under it (`Stands::FirstWord`), where the
//   name is a secret name (`names_secret`) or one of redis's directives that a password follows
//   ("requirepass", "masterauth"). A name that is one word as prose writes it, letters alone in
//   one case or capitalised ("password", "Token"), is followed by a value only where the value does
//   not read as a word of prose either, letters alone in the same way: "password expired", "Secret
//   Santa" and "the password is required" hold none, "password Rt6$yUi2Op" does. A value made of
//   pairs is left to the pairs' reader ("SharedAccessSignature sr=...&sig=...&se=..."); under
//   any other name that starts with a letter, a value that is a key in hex standing whole
//   (`Stands::Own`: "partner ec37..."; not "commit 9f86..." nor a list's "- 9f86...");
// - netrc's passwords: in a line that starts with "machine" or "default", and in the lines after
//   it that start with one of netrc's keywords, the word after each "password", where the line's
//   words are netrc's keywords each followed by its value ("default" by none).
// Each line is read once, its words once.
void find_blank_parted_pairs(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
