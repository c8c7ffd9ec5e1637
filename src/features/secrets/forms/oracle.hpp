#pragma once
// Oracle's connect strings inside a setting's value, as the secret rule reads them
// (`secret_setting`).

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Finds the password of each Oracle connect string in the text, inside its quotes when quoted:
// "user/password@" at a word's start or right after "thin:" (in any letter case, as JDBC's thin
// driver writes it), then "//" or a host and ":" and a port
// ("app/s3cret@//ora.example.org:1521/ORCLPDB1", "app/s3cret@ora.example.org:1521/ORCL",
// "jdbc:oracle:thin:app/s3cret@ora.example.org:1521:ORCL").
// The user is a run of letters, digits, "_", "$", "#" and ".", the password a run without white
// space, "/" or "@", or anything but a double quote in double quotes, as Oracle writes a password
// with other characters ("scott/\"p@ss/w\"@//host:1521/svc"). Inside a path
// ("/subscriptions/a/b@c") or after a name an "@" starts no host: only a word's start or "thin:"
// start a user. Each start reads up to the next white space, "/" or ":", and a quoted password
// up to the next double quote, which no other start's password reads past, so the text is read a
// few times at most.
void find_oracle_passwords(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
