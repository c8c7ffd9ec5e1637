#pragma once
// The files of a profile and the program's caches: read whole, written whole.
//
// Every document is written through `replace_file` (base/replace_file.hpp), so a crash, a power
// cut, a full disk or two overlapping writes never leave a truncated document that would read as
// empty and then be saved over. Only regular files are read: a folder, a FIFO or a device at a
// document's path reads as unreadable at once.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/replace_file.hpp"
#include "base/result.hpp"
#include "base/unreadable_file.hpp"
#include "records/record_codec.hpp"

namespace zolm::records {

// Which file a path held when it was read or written: a replaced file is a new file, so a
// writer in another process always changes the stamp. The empty stamp stands for no file.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` now; the empty stamp when there is none.
FileStamp file_stamp(const std::filesystem::path& path);

struct FileText {
    std::string text;
    FileStamp stamp;  // of the file the text was read from
};

// The whole file as UTF-8 text, else why not: missing, not a regular file, larger than
// kMaxDocumentBytes, a read error, not valid UTF-8. Never blocks on a FIFO and never throws.
Result<FileText> read_document_text(const std::filesystem::path& path);

// The whole file as text; none when it is missing, unreadable or not valid UTF-8.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// Appends `bytes` to the regular file, creating it when missing; when the file does not end with
// a line feed (a writer was killed mid-line) a line feed goes first. The file is owner-only
// (0600): created so, and made so when others could read it. False on any failure.
bool append_file(const std::filesystem::path& path, std::string_view bytes);

// Holds an advisory lock of `path` (on "<path>.lock" beside it) while alive, so that a
// load-modify-write of the file by two processes, or two threads, never interleaves. When the
// lock file cannot be made (no folder) it holds nothing; the write fails on its own then. The
// lock file is made owner-only (0600), like the files beside it that may hold what was typed.
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

// Reads a document file: the empty document for a missing, unreadable or malformed file.
template <class T>
T load_document(const std::filesystem::path& path) {
    auto text = read_text_file(path);
    if (!text) return T{};
    auto document = read_json<T>(*text);
    return document ? std::move(document).value() : T{};
}

// Reads a document that is about to be rewritten: the file's document, the empty one when there
// is no file, and the empty one after moving the file aside when it is there but does not read
// as a T. None when such a file could not be moved aside: the caller must then write nothing.
template <class T>
std::optional<T> load_document_for_rewrite(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return T{};
    if (auto text = read_text_file(path)) {
        if (auto document = read_json<T>(*text)) return std::move(document).value();
    }
    if (!move_aside_unreadable(path)) return std::nullopt;
    return T{};
}

// Writes a document file in the given form; failures are ignored by design.
template <class T>
void save_document(const std::filesystem::path& path, const T& value, JsonStyle style) {
    replace_file(path, write_json(value, style));
}

// The same, after moving aside a file that is there but does not read as a T; nothing is
// written when it could not be moved.
template <class T>
void save_document_keeping_unreadable(const std::filesystem::path& path, const T& value,
                                      JsonStyle style) {
    if (load_document_for_rewrite<T>(path)) save_document(path, value, style);
}

}  // namespace zolm::records
