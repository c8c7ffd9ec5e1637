#pragma once
// A user and a password before "@" with no scheme before them, inside a setting's value, as the
// secret rule reads them (`secret_setting`): Go's MySQL data source names and the addresses that
// proxy variables and cache clients take.

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Finds the password of each "user:password@" that starts a word (at its start, after its
// quote, or after the "=" of a name at its start), the user a run of letters, digits, "_", "-",
// ".", "$", "%" and "\" that starts with a letter or "_", or none ("proxyuser:Wn4!pZr7Tq@proxy.
// contoso.com:3128", ":Ra7vK2mQ9xWz@redis-orders.redis.cache.windows.net:6380",
// "CONTOSO\svc:P4ss!word@proxy:8080"). The password runs from the first ":" after the user to the
// last "@" of the word that a host or a protocol follows, whatever it holds between but a ";"
// (a connection string's pairs): a protocol and its address as Go's MySQL driver writes it
// ("user:password@tcp(host:3306)/db", "user:password@unix(/var/run/mysqld/mysqld.sock)/db"), or
// "/" and the database ("user:password@/db"); or a host name with a "." in it or a port after it,
// then the word's end, a port, a path, a query or a closing quote. An "@" with no password before
// it ("git@github.com:org/repo.git", "user@host:22", "image@sha256:..."), a scheme's "//" after
// the ":" (an address, which forms/addresses.hpp reads), a user that is a scheme
// ("mailto:ops@contoso.com", "jdbc:...") or that starts with a digit ("10:30@office") is none.
// Only the words that hold an "@" are read, each once for its "@", and what follows each "@" up
// to the next one.
void find_user_passwords(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
