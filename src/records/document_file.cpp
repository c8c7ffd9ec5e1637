/*
 * Reads whole files as UTF-8 text with the stamp of the file they came from, appends to files, and
 * serializes writers through a lock file.
 */
#include "records/document_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/regular_file.hpp"
#include "base/unique_fd.hpp"
#include "base/utf8.hpp"

namespace zolm::records {

namespace fs = std::filesystem;

namespace {

FileStamp stamp_of(const struct stat& info) {
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    return {info.st_dev, info.st_ino, static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace

FileStamp file_stamp(const fs::path& path) {
    struct stat info {};
    // Any failure of stat, not just a missing file, gives the empty stamp.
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
    // The pread below needs read access; O_NONBLOCK keeps the open from waiting on a special file,
    // which S_ISREG then rejects.
    UniqueFd fd(::open(path.c_str(),
                       O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600));
    if (fd.get() < 0) return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) return false;
    remove_orphan_temporaries(path.parent_path());
    // An empty file keeps this value, so no line feed is put before its first line.
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd.get(), &last, 1, info.st_size - 1) != 1) return false;
    const bool written = (last == '\n' || write_all(fd.get(), "\n")) && write_all(fd.get(), bytes);
    // close() goes first so that it runs even after a failed write.
    return fd.close() && written;
}

// The lock sits on a separate file because replacing the document makes a new file, and a lock on
// the old one would no longer exclude anyone.
FileLock::FileLock(const fs::path& path) {
    fs::path lock = path;
    lock += ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd_ < 0) return;
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd_, 0600);
    while (::flock(fd_, LOCK_EX) != 0) {
        // A signal can interrupt the wait, which is then simply resumed.
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

FileLock::~FileLock() {
    // Closing releases the lock; the lock file stays on disk.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace zolm::records
