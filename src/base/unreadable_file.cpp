#include "base/unreadable_file.hpp"

#include <string>

namespace zolm {

namespace fs = std::filesystem;

fs::path unreadable_copy_path(const fs::path& file, std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path copy = file;
    copy += ".unreadable-";
    copy += stamp;
    return copy;
}

bool move_aside_unreadable(const fs::path& path) {
    const fs::path first = unreadable_copy_path(path, std::time(nullptr));
    fs::path target = first;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
        if (n > 100) return false;
        target = first;
        target += "-";
        target += std::to_string(n);
    }
    fs::rename(path, target, ec);
    return !ec;
}

}  // namespace zolm
