#pragma once
// A fresh folder per test, removed afterwards, and the XDG roots pointed into it.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

namespace zolm::testing {

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zolm-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Points $XDG_CONFIG_HOME and $XDG_CACHE_HOME into a fresh folder for the test's lifetime.
class TempDataRoots {
  public:
    TempDataRoots() {
        ::setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir_.path() / "cache").c_str(), 1);
    }
    const std::filesystem::path& path() const { return dir_.path(); }

  private:
    TempDir dir_;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// True while the process runs; a zombie waiting for its parent counts as ended. Waits up to a
// second for it to end.
inline bool process_alive(int pid) {
    for (int i = 0; i < 50; ++i) {
        const auto stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        const auto close = stat.rfind(')');
        if (stat.empty() || close == std::string::npos || stat.substr(close + 2, 1) == "Z") {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace zolm::testing
