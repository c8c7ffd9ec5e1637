#pragma once
// Keeping a file the program could not read: it is renamed aside rather than written over, so
// that what it held stays for the user.

#include <ctime>
#include <filesystem>

namespace zolm {

// "history.json.unreadable-20261214-142233" beside the file, with the local time `when`.
std::filesystem::path unreadable_copy_path(const std::filesystem::path& file, std::time_t when);

// Renames a file the program could not read out of the way, to its `unreadable_copy_path` of
// now (with "-2", "-3"... when that is taken), so that the next write keeps what it held. A
// symbolic link is moved itself, never its target. False when it could not be moved.
bool move_aside_unreadable(const std::filesystem::path& path);

}  // namespace zolm
