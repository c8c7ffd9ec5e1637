#pragma once
// Replacing a file whole: the bytes go to a temporary file in the same folder, which is flushed
// to the disk and renamed over the old one, so a crash, a power cut, a full disk or two
// overlapping writes never leave a truncated file behind.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zolm {

enum class MissingFolder { Create, Fail };

// The permission bits of a replaced file: those of the file it replaces (a new file gets the
// default ones), or owner-only (0600) from the temporary file's first byte on, for a file that
// may hold keys.
enum class Permissions { Kept, OwnerOnly };

// Replaces the file with `bytes` through a temporary file "{name}.tmp-{pid}-{n}" and a rename. A
// symbolic link is written through: its target (in the target's folder) is replaced and the link
// stays. Missing folders are created unless told otherwise. A folder, FIFO or device at the path
// is never replaced. False on any failure, with errno saying why; the old file is then left as it
// was, and a new one is not there at all. Temporary files that killed writers left in the folder
// are removed first.
bool replace_file(const std::filesystem::path& path, std::string_view bytes,
                  MissingFolder missing_folder = MissingFolder::Create,
                  Permissions permissions = Permissions::Kept);

// Removes the temporaries of writers that are gone (killed during a replace); a live writer's,
// this process's included, are left alone.
void remove_orphan_temporaries(const std::filesystem::path& folder);

// What writes a file's bytes into its temporary file (every byte, or false): the plain write by
// default. A test puts in one that fails, as a full disk would, to see what a write that fails
// after the temporary exists leaves behind. Returns the writer used before.
using TemporaryWriter = bool (*)(int fd, std::string_view bytes);
TemporaryWriter set_temporary_writer(TemporaryWriter writer);

// How many files `replace_file` has replaced in this process so far: a view that keeps a copy of
// some documents reads them again when this moves, instead of reading them at every render.
std::uint64_t files_replaced();

}  // namespace zolm
