#pragma once
// What can stand at a path the program reads, when it is not a good file: a folder, a FIFO, a
// link, a huge, damaged or deeply nested file. The tables of data files and of workspace files
// put each of these in place of every file they know.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace zolm::testing {

inline constexpr std::uintmax_t kHugeBytes = 100u << 20;

inline long peak_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What the case puts at the path; the old bytes, when it is a file with content.
struct BadFile {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    std::string bytes;
};

// Arrays nested `depth` deep, as JSON text.
inline std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

inline std::vector<BadFile> bad_files() {
    namespace fs = std::filesystem;
    const auto content = [](std::string bytes) {
        return [bytes](const fs::path& path) { write_file(path, bytes); };
    };
    return {
        {"a folder", [](const fs::path& path) { write_file(path / "inside", "kept"); }, ""},
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, ""},
        {"a link to a file",
         [](const fs::path& path) {
             write_file(path.parent_path() / "target", "not a document");
             fs::create_symlink("target", path);
         },
         "not a document"},
        {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
         ""},
        {"a 100 MB file",
         [](const fs::path& path) {
             write_file(path, "");
             fs::resize_file(path, kHugeBytes);
         },
         ""},
        {"a byte-order mark", content("\xEF\xBB\xBF{}"), "\xEF\xBB\xBF{}"},
        {"binary", content(std::string("\x00\xFF\xFE\x01[{", 6)),
         std::string("\x00\xFF\xFE\x01[{", 6)},
        {"truncated", content(R"({"chains": {"A": [{"ts": 1, "dead)"),
         R"({"chains": {"A": [{"ts": 1, "dead)"},
        {"arrays nested 200,000 deep", content(nested_arrays(200'000)), nested_arrays(200'000)},
    };
}

}  // namespace zolm::testing
