#pragma once
// Pairs of a name and a value inside a setting's value, as the secret rule reads them
// (`secret_setting`).

#include <string_view>

namespace zolm::features::secret_forms {

// A pair under a secret name that holds something: a name and a value joined by "=" or ":", with
// blanks (and quotes, as a person writes JSON, escaped too as JSON inside a JSON string) allowed
// around either, between ";", ",", "&", "?", "#", blanks or line ends ("Password = p", "host=pg
// password=x", "Authorization: Basic ...", "?sig=...", "{'password': 'x',}",
// `{\"password\":\"x\"}`), a quoted value also before the end of an XML tag (`<add value='west'
// key='Region'/>`), or, after a ":" that ends its line, on the lines below as YAML writes it
// ("password:\n  s3cret"). A flag that is the whole value holds nothing ("Encrypt=yes", "sqlcmd
// --save-password=true --dry-run"; "Password=True Love 4ever" holds a passphrase), and neither does
// a plain name under "key" alone ("key=region"). "code" before "=" is a secret name: a Function
// address's key. Linear in the text's length, whatever it holds.
bool has_secret_pair(std::string_view text);

}  // namespace zolm::features::secret_forms
