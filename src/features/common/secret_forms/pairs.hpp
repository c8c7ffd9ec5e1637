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
// value='west' key='Region'/>`), or, after a ":" that ends its line, on the lines below as YAML
// writes it ("password:\n  s3cret"). A flag that is the whole value holds nothing ("Encrypt=yes",
// "sqlcmd --save-password=true --dry-run"; "Password=True Love 4ever" holds a passphrase), and
// neither does a plain name under "key" alone ("key=region"). "code" before "=" is a secret name:
// a Function address's key. What is found is the text inside the value's quotes where the quoted
// text is the whole value; else the value from its start to where it ends: the separator that
// parts the pairs (";", ",", "&", or blanks before the next pair), a line end or the text's end;
// on the lines below, the lines further in than the name ("Server=db;Password=p@ss
// w0rd;Encrypt=yes" finds "p@ss w0rd"). Linear in the text's length, whatever it holds.
void find_secret_pairs(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
