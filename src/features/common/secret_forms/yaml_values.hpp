#pragma once
// A YAML value on the lines below its name, as the secret rule's readers take it (`secret_setting`):
// a plain value ("password:\n  s3cret") or a block scalar ("password: |\n  s3cret").

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Whether nothing but blanks and a comment stand from `at` to the line's end: a name's value is
// then on the lines below ("password:", "password:  # below").
bool ends_line_after_name(std::string_view text, std::size_t at);

// A block scalar's header at `at`, after a name's ":" and blanks: "|" or ">", an indentation
// indicator (a digit) and a chomping indicator ("+" or "-") in either order, then nothing but
// blanks and a comment to the line's end ("password: |", "key: >-", "cert: |2  # indented"). The
// indentation indicator, 0 where none stands; none where no header stands.
std::optional<std::size_t> block_scalar_indicator(std::string_view text, std::size_t at);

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

// The lines below a name at `name_column` (counted in bytes from its line's start) whose line ends
// at `line_end`, that hold its value: from the first character of the first line that does, past
// blank lines and, for a plain value, comment lines, to the last character of the last line that
// does before one that does not, blanks at its end left out (a plain value's up to a comment);
// a plain value's lines start further in than the name ("password:\n  s3cret", "- password:\n
// s3cret"; not "db:\n  password:\n  host: pg"), a block scalar's as far in as its first line or as
// its indentation indicator says. Empty where the next line that is not blank holds none, or none
// follows. Reads each line below once, up to the first that does not hold the value.
Span value_below(std::string_view text, std::size_t line_end, std::size_t name_column,
                 const ValueBelow& how);

}  // namespace zolm::features::secret_forms
