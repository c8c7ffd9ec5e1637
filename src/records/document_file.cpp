#include "records/document_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include <fmt/format.h>

#include "base/regular_file.hpp"
#include "base/unique_fd.hpp"
#include "base/utf8.hpp"

namespace zolm::records {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

FileStamp stamp_of(const struct stat& info) {
    return {info.st_dev, info.st_ino, static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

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

// Removes the temporaries of writers that are gone (killed during a save); a live writer's,
// this process's included, are left alone.
void remove_orphan_temporaries(const fs::path& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const auto pid = temporary_writer(entry->d_name);
        if (!pid || *pid == self) continue;
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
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

}  // namespace

FileStamp file_stamp(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return stamp_of(info);
}

Result<FileText> read_document_text(const fs::path& path) {
    auto file = read_regular_file(path, kMaxDocumentBytes);
    if (!file) return Error{file.error()};
    if (!is_valid_utf8(file->bytes)) return Error{"not valid UTF-8"};
    return FileText{std::move(file->bytes), stamp_of(file->info)};
}

std::optional<std::string> read_text_file(const fs::path& path) {
    auto file = read_document_text(path);
    if (!file) return std::nullopt;
    return std::move(file).value().text;
}

bool append_file(const fs::path& path, std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(),
                       O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644));
    if (fd.get() < 0) return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    remove_orphan_temporaries(path.parent_path());
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd.get(), &last, 1, info.st_size - 1) != 1) return false;
    const bool written = (last == '\n' || write_all(fd.get(), "\n")) && write_all(fd.get(), bytes);
    return fd.close() && written;
}

namespace {

std::atomic<std::uint64_t> g_files_replaced{0};
std::atomic<TemporaryWriter> g_temporary_writer{write_all};

}  // namespace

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
    if (had_file && !S_ISREG(old.st_mode)) return false;
    std::error_code ec;
    // A link's target folder is the link owner's business: it is never made here.
    if (missing_folder == MissingFolder::Create && target == path && !folder.empty()) {
        fs::create_directories(folder, ec);
    }
    remove_orphan_temporaries(folder);

    // A name of its own per writer, so overlapping writes of one file never share a temporary.
    fs::path temporary = target;
    temporary += fmt::format("{}{}-{}", kTemporaryMark, ::getpid(), counter.fetch_add(1));
    const bool owner_only = permissions == Permissions::OwnerOnly;
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       owner_only ? 0600 : 0644));
    if (fd.get() < 0) return false;
    const bool permitted = owner_only ? ::fchmod(fd.get(), 0600) == 0
                                      : !had_file || ::fchmod(fd.get(), old.st_mode & 07777) == 0;
    const bool written =
        permitted && g_temporary_writer.load()(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (!fd.close() || !written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_folder(folder);
    g_files_replaced.fetch_add(1);
    return true;
}

fs::path unreadable_copy_path(const fs::path& file, std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path copy = file;
    copy += std::string(".unreadable-") + stamp;
    return copy;
}

bool move_aside_unreadable(const fs::path& path) {
    const fs::path first = unreadable_copy_path(path, std::time(nullptr));
    fs::path target = first;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
        if (n > 100) return false;
        target = first;
        target += fmt::format("-{}", n);
    }
    fs::rename(path, target, ec);
    return !ec;
}

FileLock::FileLock(const fs::path& path) {
    fs::path lock = path;
    lock += ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace zolm::records
