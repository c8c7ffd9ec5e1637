#pragma once
// Reading a file whose path comes from outside the program (a data folder, a workspace, a cloned
// repository): only a regular file is read, and only up to a size the caller names. A folder, a
// FIFO, a device or a link to one is refused at once, without blocking and without reading.

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace zolm {

struct RegularFile {
    std::string bytes;
    struct stat info {};  // of the file the bytes were read from
};

// The whole file, else why not: missing, not a regular file, larger than `max_bytes` (also when
// it grows beyond them while read), a read error. Never blocks on a FIFO and never throws.
Result<RegularFile> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace zolm
