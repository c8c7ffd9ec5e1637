#pragma once
// Quotes around names and values as people and programs write them: plain, escaped with "\" as
// JSON written inside a JSON string has them, doubled inside the value, or typographic, as documents
// and chats write them (`{“password”: “x”}`, "‘x’").

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

// The size of the quote at `at`: a quote, or one escaped with "\" once or more (`\"`, `\\\"`), as
// JSON written inside a JSON string has them (`{\"password\": \"x\"}`); 0 where none stands.
inline std::size_t quote_size(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] == '\\')
        ++end;
    return end < text.size() && is_quote(text[end]) ? end + 1 - at : 0;
}

// The size of the typographic quote at `at`, as documents and chats write them around names and
// values (`{“password”: “x”}`, "‘x’"): “, ”, ‘ or ’, three bytes each in UTF-8; 0 where none
// stands.
inline std::size_t typographic_quote_size(std::string_view text, std::size_t at) {
    if (at + 3 > text.size() || text[at] != '\xE2' || text[at + 1] != '\x80') return 0;
    const char last = text[at + 2];
    return last == '\x9C' || last == '\x9D' || last == '\x98' || last == '\x99' ? 3 : 0;
}

// The size of the typographic quote that ends right before `end`; 0 where none does.
inline std::size_t typographic_quote_size_before(std::string_view text, std::size_t end) {
    return end >= 3 ? typographic_quote_size(text, end - 3) : 0;
}

// Whether the typographic quote at `at` is a double one, “ or ”; else it is a single one.
inline bool is_double_typographic_quote(std::string_view text, std::size_t at) {
    return text[at + 2] == '\x9C' || text[at + 2] == '\x9D';
}

// Past the quote at `at`, escaped or not, or typographic; `at` where none stands.
inline std::size_t past_quote(std::string_view text, std::size_t at) {
    return at + std::max(quote_size(text, at), typographic_quote_size(text, at));
}

// Where the typographic quote that closes the one at `open` stands, on its line, no further than
// `limit` bytes past the opening; npos where none does.
std::size_t typographic_closing_quote(std::string_view text, std::size_t open, std::size_t limit);

// The first `mark` at or after `from` that no other follows, a doubled one belonging to the text
// before it ("\"\"\"a;b\"", "{a}}b}"); npos where none stands.
std::size_t first_single(std::string_view text, std::size_t from, char mark);

// Where the quote that closes a value whose text starts at `from`, opened by `quote` with `escapes`
// "\" before it, begins, its "\" included: a quote escaped as deeply as the opening one, the
// other "\" before it the value's own (`\"a\\\\\"`). A plain quote may also close it where a "\"
// before it is the value's own, as a writer that doubles its quotes leaves one ("\"C:\\\"" from
// ADO.NET): of the two, the later closes it, so the value holds all that either reads in it.
std::size_t closing_quote(std::string_view text, std::size_t from, char quote, std::size_t escapes);

}  // namespace zolm::features::secret_forms
