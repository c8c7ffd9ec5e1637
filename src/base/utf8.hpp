#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolm {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD (as child-process output is read).
std::string to_utf8_lossy(std::string_view bytes);

// The first `limit` bytes as to_utf8_lossy gives them; a character cut at the limit becomes one
// U+FFFD.
std::string to_utf8_lossy_prefix(std::string_view bytes, std::size_t limit);

// Characters are counted as the bytes that do not continue a sequence (0b10xxxxxx), so a cut at a
// counted place never splits a character of well-formed text.

// True when byte `at` does not continue a sequence (also at or past the end).
bool is_character_start(std::string_view text, std::size_t at);

// The length in bytes of the first `characters` characters (the whole text when it has fewer).
std::size_t utf8_prefix_bytes(std::string_view text, std::size_t characters);

// Where the last `characters` characters begin (0 when the text has fewer).
std::size_t utf8_suffix_start(std::string_view text, std::size_t characters);

// At most `limit` bytes of the text, cut back to the start of a character.
std::string_view utf8_prefix(std::string_view text, std::size_t limit);

// Appends a code point's UTF-8 bytes.
void append_utf8(std::string& out, std::uint32_t code_point);

// The bytes read as Latin-1 and written as UTF-8, as a server that takes each byte for a
// character echoes a value: "Gr\xC3\xBC\xC3\x9Fe" ("Grüße") becomes "GrÃ¼Ã\u009Fe".
std::string latin1_as_utf8(std::string_view bytes);

// The other way: the text's characters as Latin-1 bytes, as a server that writes its answer in
// ISO-8859-1 sends a value ("p\xC3\xA4ss" ("päss") as "p\xE4ss"); none where the text is no
// UTF-8 or holds a character past U+00FF.
std::optional<std::string> utf8_as_latin1(std::string_view text);

}  // namespace zolm
