#include "base/regular_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/unique_fd.hpp"

namespace zolm {

namespace {

std::string with_reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

Result<RegularFile> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const UniqueFd owned(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    const int fd = owned.get();
    if (fd < 0) return Error{with_reason("cannot open")};
    RegularFile file;
    if (::fstat(fd, &file.info) != 0) return Error{with_reason("cannot inspect")};
    if (!S_ISREG(file.info.st_mode)) return Error{"not a regular file"};
    const auto size = static_cast<std::uint64_t>(file.info.st_size);
    if (size > max_bytes) {
        return Error{std::to_string(size) + " bytes is beyond the limit of " +
                     std::to_string(max_bytes) + " bytes"};
    }
    // One byte more than the size, so that the end of the file is seen without growing the text;
    // the file may still grow while read, up to the limit.
    file.bytes.resize(static_cast<std::size_t>(size) + 1);
    std::size_t length = 0;
    for (;;) {
        if (length == file.bytes.size()) {
            if (length > max_bytes) return Error{"grew beyond the limit while read"};
            file.bytes.resize(std::min(max_bytes + 1, length + 65536));
        }
        const ssize_t got = ::read(fd, file.bytes.data() + length, file.bytes.size() - length);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Error{with_reason("read error")};
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    file.bytes.resize(length);
    return file;
}

}  // namespace zolm
