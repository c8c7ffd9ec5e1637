#pragma once
// The hand-written links of a workspace: hand-offs between workflows that their definitions do not
// show. One link per line, "Source->Target" or "Source->Target:label". The file lives in the tool
// folder $HOME/.zolm/chains, named after its workspace; an older ".zolm-chain" inside the
// workspace is copied there when found.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zolm::chain {

struct LoadedLinks {
    std::vector<std::string> lines;     // trimmed, without blank lines and "#" comments
    std::vector<std::string> messages;  // notices about copying an old per-project file

    bool operator==(const LoadedLinks&) const = default;
};

struct PartitionedLinks {
    std::vector<std::string> known_lines;  // both ends name known workflows
    std::vector<std::string> stale_lines;  // malformed, or an end is unknown

    bool operator==(const PartitionedLinks&) const = default;
};

// $HOME (the current folder when unset) / ".zolm" / "chains" / "<stem>.txt".
std::filesystem::path links_path(const std::filesystem::path& workspace);

// The workspace folder's name with every character but A-Z a-z 0-9 "-" "_" made "-" ("project"
// when the path has no name), "-", and 8 hex digits of a hash of its canonical path. Only those
// characters, so the file can never be placed outside the tool folder whatever the workspace.
std::string links_file_stem(const std::filesystem::path& workspace);

// The link lines of the workspace. Never fails: an unreadable or non-UTF-8 file in the tool folder
// falls back to the workspace's ".zolm-chain" (copied into the tool folder, with a message, after
// the unreadable file is renamed aside to "{name}.unreadable-{date}-{time}"), and an unreadable
// old file gives no lines.
LoadedLinks load_links(const std::filesystem::path& workspace);

// Writes the whole links file, creating its folder; the folder or write error otherwise. The file
// is replaced through `zolm::replace_file`: a reader or a killed writer never leaves half of it,
// a symbolic link is written through and the file keeps its permissions.
std::error_code save_links(const std::filesystem::path& workspace, std::string_view text);

// One problem text per finding, in line order: malformed lines, unknown sources, unknown targets.
std::vector<std::string> validate_links(const std::vector<std::string>& lines,
                                        const std::vector<std::string>& known_workflows);

// True when the line has "->" and both of its ends are in `known`.
bool link_endpoints_known(std::string_view line, const std::set<std::string, std::less<>>& known);

// Usable lines and stale ones, each in input order.
PartitionedLinks partition_link_lines(std::vector<std::string> lines,
                                      const std::set<std::string, std::less<>>& known);

}  // namespace zolm::chain
