#pragma once
// A YAML value on the lines below its name, as the secret rule's readers take it (`secret_setting`):
// a plain value ("password:\n  s3cret") or a block scalar ("password: |\n  s3cret").

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// How the lines below a name hold its value.
struct ValueBelow {
    // A block scalar's lines: every line at least as far in as its first holds the value, a "#"
    // included. Else a plain value: every line further in than the name, up to a comment (but
    // for a value in quotes).
    bool block = false;
    // A block scalar's indentation indicator: its lines stand that far further in than the name;
    // 0 where its first line says how far in they stand.
    std::size_t indicator = 0;
};

// How the lines below a name whose ":" ends right before `from` hold its value, where they do: the
// line ends after the ":" and blanks, or a comment follows them (a "#" after a blank: "password:
// # below"), or a block scalar's header does: "|" or ">", an indentation indicator (a digit) and a
// chomping indicator ("+" or "-") in either order, then nothing but blanks and a comment
// ("password: |", "key: >-", "cert: |2  # indented"). None where the value stands on the name's
// line. `at` is where the blanks after the ":" end. Reads the line no further than a block
// scalar's header and the blanks after it.
std::optional<ValueBelow> value_below_name(std::string_view text, std::size_t from, std::size_t at);

// The lines below a name at `name_column` (counted in bytes from its line's start) whose line ends
// at `line_end`, that hold its value: from the first character of the first line that does, past
// blank lines and, for a plain value, comment lines, to the last character of the last line that
// does before one that does not, blanks at its end left out (a plain value's up to a comment);
// a plain value's lines start further in than the name ("password:\n  s3cret", "- password:\n
// s3cret"; not "db:\n  password:\n  host: pg"), a block scalar's as far in as its first line or as
// its indentation indicator says. Empty where the next line that is not blank holds none, or none
// follows, or where a plain value's first line is a key or a list item: the name stands over a
// mapping or a list, whose entries are read as such ("secrets:\n  - db_password",
// "secretKeyRef:\n  name: db"). Reads each line below once, up to the first that does not hold the value.
Span value_below(std::string_view text, std::size_t line_end, std::size_t name_column,
                 const ValueBelow& how);

// The value on a key's line, from after its ":" to `line_end`: blanks around it and its quotes
// taken off (a "," after the closing quote too, as JSON5 ends a member), or, without quotes, a
// comment after it; a view into the line.
std::string_view line_value(std::string_view text, std::size_t from, std::size_t line_end);

}  // namespace zolm::features::secret_forms
