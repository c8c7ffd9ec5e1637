#pragma once
// The few text rules the chain library needs. The library stands below every other layer of the
// program, so it carries its own copies instead of borrowing the shared helpers.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zolm::chain {

// Without leading and trailing Unicode white space (the ASCII blanks and controls \t..\r, and the
// space characters above ASCII such as U+00A0 and U+3000).
std::string_view trim_white_space(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 with each invalid byte replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The parts one after the other, in one allocation.
std::string concat(std::initializer_list<std::string_view> parts);

// A path as UTF-8 text, unconvertible parts replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace zolm::chain
