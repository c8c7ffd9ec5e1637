#pragma once
// Small text helpers shared by every layer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zolm {

// White space is ASCII's (blank, tab, line feed, vertical tab, form feed, carriage return) and the
// Unicode space characters in UTF-8 (no-break space, the em and en spaces, the line and paragraph
// separators...), for every reader of the program's texts.

// The size in bytes of the white-space character that starts at `at`; 0 where none does, or past
// the text's end.
std::size_t white_space_size(std::string_view text, std::size_t at);

// The size in bytes of the white-space character that ends right before `end`; 0 where none does.
std::size_t white_space_size_before(std::string_view text, std::size_t end);

// Without leading and trailing white space.
std::string_view trim(std::string_view text);

// The text before its first line feed, trimmed as above (a carriage return before the line feed
// goes with it); the whole text trimmed when it has no line feed.
std::string_view first_line(std::string_view text);

// The pieces between runs of that same white space, empty pieces dropped, in order.
std::vector<std::string_view> split_whitespace(std::string_view text);

// A copy in which only A-Z are lowered; every other byte stays as it is.
std::string ascii_lower(std::string_view text);

// One path segment of a URL: every byte but A-Z a-z 0-9 - . _ ~ as %XX, and the segments "." and
// ".." with their dots encoded too, so outside text can never change which path is addressed.
std::string percent_encode_segment(std::string_view segment);

// The value of a hexadecimal digit (either case); -1 for any other character.
int hex_digit_value(char c);

// Every "%" followed by two hexadecimal digits (either case) as the byte they name; everything
// else, "+" included, as it is.
std::string percent_decode(std::string_view text);

// A value of a form-encoded query as a server reads it: every "+" as a blank, then
// percent_decode.
std::string form_decode(std::string_view text);

}  // namespace zolm
