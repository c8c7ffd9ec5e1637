#pragma once
// A command line inside a setting's value, as the secret rule reads it (`secret_setting`): written
// out, or as a list of its words, as a container's "command" and "args" and a Dockerfile's exec
// form write one.

#include <string_view>

#include "base/replace_spans.hpp"
#include "features/secrets/forms/value_name.hpp"

namespace zolm::features::secret_forms {

// Finds the value of each command line's flag under a secret name in the text: "-" or "--" at a
// word's start, or right after "=" or a quote as a pair's value starts, the name (`names_secret`,
// or a flag that passes a secret under a name of its own: Erlang's "-setcookie"), then "=" or
// blanks and a value the rules judge secret after it (secret_rules.hpp, `Stands::Flag`), its quotes
// taken off, that is not
// the next flag ("--password s3cret", "--client-secret=s3cret", "-password 's3cret'"; not
// "--password --host db" nor "--password ''"). The value runs to the next white space, or inside
// quotes to the closing quote on its line.
// Also the secrets of curl's credential options, whatever their names say: a bearer token whole
// ("--oauth2-bearer ..."), and where the text (`lower` is it in small letters) or its `name` says
// curl (`says_curl`), the password after the first ":" of a user's ("-u app:s3cret", "--user=
// app:s3cret", "-u \"app:s3 cret\"", "-uapp:s3cret", "--proxy-user svc:s3cret"; the user shown,
// "-u app" holds none); elsewhere "-u" and "--user" take a user alone ("sqlcmd --user ops",
// "docker run -u 1000:1000").
// Each flag reads its own word, the blanks after it and its value's word, or its quoted value up
// to the next quote of its kind: the text is read a few times at most.
void find_secret_command_flags(std::string_view text, std::string_view lower, const ValueName& name,
                               Spans& found);

// Whether a text in small letters says curl: "curl" where no letter stands before it ("curl -u",
// "/usr/bin/curl", "curl_args"; not "libcurl").
bool says_curl(std::string_view lower);

// Whether a flag's name says it passes a secret though it holds no secret word, in any letter
// case: an Erlang node's cookie ("-setcookie <cookie>", as ERL_FLAGS passes it).
bool is_flag_passing_secret(std::string_view flag);

// Whether a word is a command line's option under a secret name with no value after "=", as a
// list of a command line's words writes one and its value in the next element ("--db-password",
// "-client-secret").
bool is_secret_flag_alone(std::string_view word);

// Finds the value of each secret flag alone (`is_secret_flag_alone`) in a list written in brackets,
// as JSON and YAML's flow style write one inside a text: the next element, in quotes or not, that
// holds something, is no flag and does not start with "-", without its quotes
// (`command: ["redis-server", "--requirepass", "s3cret"]`, `args: [--db-password, s3cret]`). An
// element in quotes ends at its closing quote on its line ("\"" escaped by "\\" in double quotes,
// doubled in single ones), one without at "," or "]"; a list ends at its "]", or where what stands
// there is none of its elements (a nested list or mapping, a quote that does not close on its
// line), and the next list is looked for from there: the text is read once.
void find_secret_flag_lists(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
