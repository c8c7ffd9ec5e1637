#include "features/secrets/forms/quotes.hpp"

#include <algorithm>

#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

// Whether the typographic quotes at `at` and `other` are of one kind, double or single: “ closes
// with ” (or “, as some writers leave it), ‘ with ’.
bool same_typographic_kind(std::string_view text, std::size_t at, std::size_t other) {
    return is_double_typographic_quote(text, at) == is_double_typographic_quote(text, other);
}

// Whether a value's opening quote is escaped as JSON written inside a JSON string escapes it, one,
// two or three strings deep (`\"`, `\\\"`, `\\\\\\\"`), given the "\" before it; or is a plain quote.
bool is_nested_quote(std::size_t escapes) {
    return escapes == 0 || escapes == 1 || escapes == 3 || escapes == 7;
}

// Where the quote that closes a value whose text starts at `from` begins, "\" before it included:
// the value opened by `quote` with `escapes` "\" before it, as deep in strings as the opening quote
// (`is_nested_quote`). A quote closes it where the "\" before it leave it as deep: as many as the
// opening's, or more by a multiple of twice the opening's and one, the others escaped "\" of the
// value (`\"a\\\\\"`, "'a\\\\'"); a plain quote that another follows is doubled and belongs to
// the value. An escaped value ends, with no quote to close it, before a quote escaped less deeply
// or at a line end, which a JSON string never holds raw; npos where none closes it.
std::size_t escaped_closing_quote(std::string_view text, std::size_t from, char quote,
                                  std::size_t escapes) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (escapes > 0 && is_line_end(text[i])) break;
        if (text[i] != quote) continue;
        std::size_t run = 0;
        while (i - run > from && text[i - run - 1] == '\\')
            ++run;
        if (run < escapes) break;
        if ((run - escapes) % (2 * escapes + 2) != 0) continue;
        if (escapes == 0 && i + 1 < text.size() && text[i + 1] == quote) {
            ++i;
            continue;
        }
        return i - escapes;
    }
    return std::string_view::npos;
}

}  // namespace

// Where the typographic quote that closes the one at `open` stands, on its line, no further than
// `limit` bytes past the opening; npos where none does.
std::size_t typographic_closing_quote(std::string_view text, std::size_t open, std::size_t limit) {
    const std::size_t start = open + typographic_quote_size(text, open);
    for (std::size_t i = start; i < text.size() && i - start <= limit && !is_line_end(text[i]);
         ++i) {
        if (typographic_quote_size(text, i) > 0 && same_typographic_kind(text, open, i)) return i;
    }
    return std::string_view::npos;
}

// The first `mark` at or after `from` that no other follows, a doubled one belonging to the text
// before it ("\"\"\"a;b\"", "{a}}b}"); npos where none stands.
std::size_t first_single(std::string_view text, std::size_t from, char mark) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] != mark) continue;
        if (i + 1 == text.size() || text[i + 1] != mark) return i;
        ++i;
    }
    return std::string_view::npos;
}

// Where the quote that closes a value whose text starts at `from`, opened by `quote` with `escapes`
// "\" before it, begins (`escaped_closing_quote`). A plain quote may also close it where a "\"
// before it is the value's own, as a writer that doubles its quotes leaves one ("\"C:\\\"" from
// ADO.NET): of the two, the later closes it, so the value holds all that either reads in it.
std::size_t closing_quote(std::string_view text, std::size_t from, char quote,
                          std::size_t escapes) {
    if (!is_nested_quote(escapes)) return std::string_view::npos;
    const std::size_t close = escaped_closing_quote(text, from, quote, escapes);
    if (escapes > 0) return close;
    const std::size_t doubled = first_single(text, from, quote);
    if (close == std::string_view::npos) return doubled;
    return doubled == std::string_view::npos ? close : std::max(close, doubled);
}

}  // namespace zolm::features::secret_forms
