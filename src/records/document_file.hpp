#pragma once
// The files of a profile and the program's caches: read whole, written whole.
//
// Every document is written to a temporary file in the same folder and renamed over the old one,
// so a crash, a full disk or two overlapping writes never leave a truncated document that would
// read as empty and then be saved over.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "records/record_codec.hpp"

namespace zolm::records {

// The whole file as text; none when it is missing, unreadable or not valid UTF-8.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// Creates the folder with its missing parents, then replaces the file with `bytes` through a
// temporary file and a rename. False on any failure; the old file is then left as it was.
bool replace_file(const std::filesystem::path& path, std::string_view bytes);

// Appends `bytes` to the file, creating it when missing. False on any failure.
bool append_file(const std::filesystem::path& path, std::string_view bytes);

// Reads a document file: the empty document for a missing, unreadable or malformed file.
template <class T>
T load_document(const std::filesystem::path& path) {
    auto text = read_text_file(path);
    if (!text) return T{};
    auto document = read_json<T>(*text);
    return document ? std::move(document).value() : T{};
}

// Writes a document file in the given form; failures are ignored by design.
template <class T>
void save_document(const std::filesystem::path& path, const T& value, JsonStyle style) {
    replace_file(path, write_json(value, style));
}

}  // namespace zolm::records
