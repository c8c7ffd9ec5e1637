#include "base/replace_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "base/unique_fd.hpp"

namespace zolm {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

std::atomic<std::uint64_t> g_files_replaced{0};
std::atomic<TemporaryWriter> g_temporary_writer{write_all};

// The process that wrote "<name>.tmp-PID-N", or none when the name is not such a temporary.
std::optional<pid_t> temporary_writer(std::string_view name) {
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view rest = name.substr(mark + kTemporaryMark.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return std::nullopt;
    const std::string_view counter = rest.substr(dash + 1);
    if (counter.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return std::nullopt;
    return pid;
}

// Makes a rename in the folder survive a power cut.
void sync_folder(const fs::path& folder) {
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// The file a write of `path` goes to: the path itself, or the final target of a symbolic link.
fs::path write_target(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    fs::path target = fs::weakly_canonical(path, ec);
    return ec ? path : target;
}

// Undoes a failed replace, keeping the errno of the step that failed.
bool give_up(const fs::path& temporary) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

}  // namespace

void remove_orphan_temporaries(const fs::path& folder) {
    const int error = errno;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        errno = error;
        return;
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const auto pid = temporary_writer(entry->d_name);
        if (!pid || *pid == self) continue;
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
    errno = error;
}

TemporaryWriter set_temporary_writer(TemporaryWriter writer) {
    return g_temporary_writer.exchange(writer ? writer : write_all);
}

std::uint64_t files_replaced() {
    return g_files_replaced.load();
}

bool replace_file(const fs::path& path, std::string_view bytes, MissingFolder missing_folder,
                  Permissions permissions) {
    static std::atomic<unsigned> counter{0};
    const fs::path target = write_target(path);
    const fs::path folder = target.parent_path();

    struct stat old {};
    const bool had_file = ::stat(target.c_str(), &old) == 0;
    if (had_file && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    std::error_code ec;
    // A link's target folder is the link owner's business: it is never made here.
    if (missing_folder == MissingFolder::Create && target == path && !folder.empty()) {
        fs::create_directories(folder, ec);
    }
    remove_orphan_temporaries(folder);

    // A name of its own per writer, so overlapping writes of one file never share a temporary.
    fs::path temporary = target;
    temporary += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                 std::to_string(counter.fetch_add(1));
    const bool owner_only = permissions == Permissions::OwnerOnly;
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       owner_only ? 0600 : 0644));
    if (fd.get() < 0) return false;
    const bool permitted = owner_only ? ::fchmod(fd.get(), 0600) == 0
                                      : !had_file || ::fchmod(fd.get(), old.st_mode & 07777) == 0;
    const bool written =
        permitted && g_temporary_writer.load()(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (!written) return give_up(temporary);
    if (!fd.close() || std::rename(temporary.c_str(), target.c_str()) != 0) {
        return give_up(temporary);
    }
    sync_folder(folder);
    g_files_replaced.fetch_add(1);
    return true;
}

}  // namespace zolm
