#pragma once
// JSON documents read strictly as a JSON parser reads them, or leniently as configuration readers
// and JavaScript's own parsers do: once, as a stream of what the reader meets in order
// (`read_json`), which the entries (entries.hpp), the tokens a writer rewrites and App Settings'
// JSON reading (forms/json.hpp) all take.

#include <functional>
#include <string_view>
#include <vector>

#include "features/secrets/syntax/entries.hpp"

namespace zolm::features::syntax {

// Strict: RFC 8259, a document of any value, white space around it. Lenient: an object or an
// array with "//" and "/* */" comments, trailing commas, strings in single quotes, names
// without quotes, any character escaped standing for itself ("\'", "\q"), "\xHH", a line
// continued after "\", and bare words and numbers ("Infinity", "0x1F", "+1").
// `{'user': 'ops', /* typed */ pin: 1234,}` reads leniently, not strictly.
enum class JsonDialect { strict, lenient };

// What a reader meets in a document.
enum class JsonPart {
    object_open,
    object_close,
    array_open,
    array_close,
    name,     // a member's name: `user` in `{"user": 1}` or in `{user: 1}`
    string,   // a value in quotes
    bare,     // a number or a word: `1.5e3`, `true`, and in lenient JSON `Infinity`, `ops`
    comment,  // in lenient JSON: `c` in `// c` or in `/* c */`
};

// One part of a document, where it stands and what it reads as.
// `{"pass": "a\"b"}` meets: object_open `{`; name `pass`; string `a"b` spelled `a\"b`, its place
// between the quotes; object_close `}`.
struct JsonEvent {
    JsonPart part = JsonPart::bare;
    // A bracket's own place; a name's or a string's between its quotes (a bare name's, the name);
    // a comment's between its marks ("//" and the line's end, "/*" and "*/").
    Span place;
    // A name or a string decoded, its escapes undone ("\u" pairs as one character); anything
    // else as spelled. A view of the text where nothing is undone, else of a copy that lasts for
    // the call alone.
    std::string_view text;
    // The text at `place`, as spelled.
    std::string_view spelled;
};

using JsonEventUse = std::function<void(const JsonEvent&)>;

// Reads a document of the dialect once, calling `use` (where not empty) with each part as it
// meets it, and gives whether the text was one whole document that nests no deeper than
// kMostLevels. Where it gives false it has met something no document holds: what `use` was given
// is from no document, and is to be dropped.
bool read_json(std::string_view text, JsonDialect dialect, const JsonEventUse& use);

// Where each byte of a string's decoded text was read from in its spelling (the text between its
// quotes, as `JsonEvent::spelled`): the character it belongs to, or the escape that stands for it
// ("\n", "\u00e9", a "\u" pair for a character beyond the first plane). A lenient line continued
// after "\" gives no byte. False where the spelling is no string of the dialect. `places` is
// filled anew.
bool json_decoded_places(std::string_view spelled, JsonDialect dialect, std::vector<Span>& places);

// Calls `use` with each string, number and word ("true", "null") of a document of the dialect,
// in order, under the names of the members that hold it (an array's elements under the name of
// the member that holds the array), and gives true. Strings are decoded: their escapes undone,
// "\u" pairs as one character. Numbers and words stand as spelled. Gives false, having called
// nothing, where the text is not one such document, or nests deeper than kMostLevels. Two passes
// over the text: one that reads it, one that calls `use`.
bool for_each_json_entry(std::string_view text, JsonDialect dialect, const EntryUse& use);

// A token of a document that a writer may rewrite in place: a string (a member's name or a
// value), a number or a word, at its place (a string's quotes left out).
struct JsonToken {
    Span place;
    bool string = false;
};

// Calls `use` with each token of a strict JSON document, members' names among them, in order, and
// gives true; false, having called nothing, where the text is no strict JSON document. What
// stands between the tokens is the document's punctuation, white space and quotes.
bool for_each_json_token(std::string_view text, const std::function<void(const JsonToken&)>& use);

}  // namespace zolm::features::syntax
