#pragma once
// A user and a password before "@" with no scheme before them, inside a setting's value, as the
// secret rule reads them (`secret_setting`): Go's MySQL data source names and the addresses that
// proxy variables, mail relays and cache clients take.

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Finds the password of each "user:password@" followed by an address: a protocol and its address
// as Go's MySQL driver writes it ("user:password@tcp(host:3306)/db",
// "user:password@unix(/var/run/mysqld/mysqld.sock)/db"), "/" and the database
// ("user:password@/db"), or a host name with a "." in it or a port after it, then white space,
// the text's end, a port, a path, a query, a list's separator, a quote, "`" or an element's end
// tag. The user information is read as Go's driver reads it: the last "@" before the address ends
// it, and the password runs from the first ":" in it to that "@"; the user is a run of
// `is_user_char` and "@" that starts with a letter or "_", or none
// ("myadmin@mydemoserver:P4ss@tcp(mydemoserver.mysql.database.azure.com:3306)/quickstartdb",
// "ops@contoso.com:P4ss@smtp.office365.com:587", ":Ra7vK2mQ9xWz@redis-orders.redis.cache.windows.
// net:6380", "CONTOSO\svc:P4ss!word@proxy:8080").
// A text that is one such address, in quotes or not, is read as the driver reads it, the password
// whatever it holds but a line end or another user information ("a:p@tcp(h1:3306)/d b:q@tcp(h2:
// 3306)/e", "ops@contoso.com:587;ops2@contoso.com:587"). Inside a text, an address followed in the
// same word by another, with no list's item starting between them (";" or "," right after it,
// unless a database follows the other, or before a pair), is a user's or a password's
// ("ops@contoso.com:2}x@proxy:3128"); the user starts where a user may
// (`may_start_user`: after white space, a quote, "`", ";", ",", ">" or "(", and at a pair's value,
// "HTTP_PROXY=...", "Proxy=..." in a list): the first of these before the "@" at which a user and
// ":" stand, where the password between holds no line end, no pair that a blank or a separator
// starts ("Host=db;Proxy=svc:P4ss@proxy.contoso.com:3128;Timeout=30"), and no white space unless
// a protocol, "/" or a port leaves no doubt that the address is one ("app:Kx9 mLq2@tcp(db:3306)/
// orders" but not "Contact:ops team at ops@contoso.com"). An "@" with no password before it
// ("git@github.com:org/repo.git", "user@host:22", "image@sha256:...", "npm i @scope/pkg@1.2.3"),
// a password that starts with white space ("Contact: ops@contoso.com") or with a scheme's "//"
// (an address, which forms/addresses.hpp reads), a user that is a scheme
// ("mailto:ops@contoso.com", "jdbc:...") or that starts with a digit ("10:30@office") is none.
// Each "@" is read with what follows it up to the end of its host, port or protocol's address;
// the text before it, up to the end of the last address read, is read back to the last place a
// password could not run past, and from each ":" after that back over the user before it: the
// text is read a few times at most.
void find_user_passwords(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
