#pragma once
// Pairs of a name and a value inside a setting's value, as the secret rule reads them
// (`secret_setting`).

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Finds the value of each pair under a secret name that is worth hiding: a name and a value joined
// by "=" or ":", with blanks (and quotes, as a person writes JSON, escaped too as JSON inside a
// JSON string) allowed around either, between ";", ",", "&", "?", "#", blanks or line ends
// ("Password = p", "host=pg password=x", "Authorization: Basic ...", "?sig=...", "{'password':
// 'x',}", `{\"password\":\"x\"}`), a quoted value also before the end of an XML tag (`<add
// value='west' key='Region'/>`), or, after a ":" that ends its line (a comment after it allowed)
// or a block scalar's header, on the lines below as YAML writes it ("password:\n  s3cret",
// "password: |\n  s3cret": `value_below`). A flag that is the whole value holds nothing
// ("Encrypt=yes", "sqlcmd --save-password=true --dry-run"; "Password=True Love 4ever" holds a
// passphrase), neither does a plain value under "key" alone or "code" ("key=region",
// "?code=NL": `takes_plain_values`), and neither does a sentence after an error code and ": " (a
// service's error text: "MalformedToken: The credentials contained in ... format.": `is_error_code`;
// under a secret name a sentence is the value). "key" alone and "=" at a line's start are judged as a lone
// key under its INI section or the name before ":" (`is_key_under_lone_key`: "[Jwt]\nKey = ...",
// "Jwt:Key = ..."), and so is "key" alone in a YAML flow mapping beside no member named "name" or
// "value", under the name the mapping is the value of ("Jwt: {Key: ...}"; in "secretKeyRef: {name:
// db, key: password}" it names which key of the secret "db" is meant). Go's ":=" and PHP's "=>" join as "=" does. Under any other name, a key in hex
// that stands whole is found (`hex_key_alone_size`: "PartnerValue=ec37..."). The name is read by
// `names_secret`, and "code" before "=" is a secret name too: a Function address's key; with
// letters past ASCII before its ASCII characters it is read both with and without them ("HASŁO"
// and "O"), and either reading that names a secret decides. Quotes
// may be typographic, as documents and chats write them (`{“password”: “x”}`, "‘x’"). What is
// found is the secret alone: the text inside the value's quotes where the quoted text is the
// whole value; else the value from its start to
// where it ends: the separator that parts the pairs, a line end or the text's end, blanks before
// it left out ("Server=db;Password=p@ss w0rd;Encrypt=yes" finds "p@ss w0rd"). The separator is
// the one before the pair (";", ",", "&" or blanks); for a pair that starts its line, the first
// after which another pair stands on the line ("password=abc123xyz host=db port=5432" finds
// "abc123xyz", "Password=p4ss;Server=db" "p4ss"; in "Password=True Love 4ever" none stands, and
// the value runs to the line's end). A value in an address's query or after "&" ends at "&", and
// at a quote, "<", ">" or white space, which a query would have encoded, but in a JDBC address,
// whose driver takes its query as written: there only "&" and white space end it, quotes are the
// value's own ("jdbc:mysql://db/orders?user=app&password=iHc>F2o0&serverTimezone=UTC" finds
// "iHc>F2o0"). Where blanks or line ends part the pairs, as in YAML, INI
// and environment files, a comment ends the value: a "#" after a blank ("password: Rt6$yUi2Op  #
// rotated" finds "Rt6$yUi2Op"; "pass#word" is a word). On the lines below, the lines of the
// value, from its first character to its last. Linear in the text's length, whatever it holds.
void find_secret_pairs(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
