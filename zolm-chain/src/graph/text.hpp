#pragma once
// The text helpers of the chain library beyond the program's shared ones (src/base: trimming and
// UTF-8 checks, which the library uses directly).

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zolm::chain {

// The parts one after the other, in one allocation.
std::string concat(std::initializer_list<std::string_view> parts);

// A path as UTF-8 text, unconvertible parts replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace zolm::chain
