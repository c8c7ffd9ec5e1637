#include "graph/links_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "graph/link_line.hpp"
#include "graph/text.hpp"

#include "base/fnv1a.hpp"
#include "base/regular_file.hpp"
#include "base/replace_file.hpp"
#include "base/text.hpp"
#include "base/unreadable_file.hpp"
#include "base/utf8.hpp"

namespace zolm::chain {

namespace fs = std::filesystem;

namespace {

// Far beyond any real links file (a line is a few dozen bytes).
constexpr std::size_t kMaxLinksFileBytes = std::size_t{4} << 20;

// The whole file as UTF-8 text; nothing when it is missing, unreadable, larger than
// kMaxLinksFileBytes or not UTF-8. Only regular files are read: a FIFO or a device placed where
// the links file is expected would otherwise block discovery or feed it without end.
std::optional<std::string> read_text_file(const fs::path& path) {
    auto file = zolm::read_regular_file(path, kMaxLinksFileBytes);
    if (!file || !zolm::is_valid_utf8(file->bytes)) return std::nullopt;
    return std::move(file->bytes);
}

std::vector<std::string> link_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = zolm::trim(line);
        if (line.empty() || line.starts_with('#')) continue;
        lines.emplace_back(line);
    }
    return lines;
}

// The last named step of the path, as a path would name its file: a trailing separator or "."
// names nothing, and a root or a final ".." leaves the path without a name.
std::optional<fs::path> last_component(const fs::path& path) {
    std::optional<fs::path> last;
    for (const auto& part : path) {
        if (part.empty() || part == ".") continue;
        if (part.filename().empty()) {
            last.reset();  // a root name or root folder
            continue;
        }
        last = part;
    }
    if (last && *last == "..") return std::nullopt;
    return last;
}

std::string sanitized_name(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        out.push_back(kept ? static_cast<char>(c) : '-');
        // One "-" per character: skip the rest of a multi-byte sequence.
        std::size_t length = 1;
        if (c >= 0xF0) {
            length = 4;
        } else if (c >= 0xE0) {
            length = 3;
        } else if (c >= 0xC0) {
            length = 2;
        }
        i += length;
    }
    return out;
}

std::error_code last_error() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

}  // namespace

std::string links_file_stem(const fs::path& workspace) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(workspace, ec);
    const fs::path& resolved = ec ? workspace : canonical;

    const auto hash = static_cast<std::uint32_t>(zolm::fnv1a_64(path_text(resolved)) >> 32);
    const auto last = last_component(resolved);
    std::string stem = last ? sanitized_name(path_text(*last)) : std::string("project");
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(hash));
    stem.append("-").append(hex);
    return stem;
}

fs::path links_path(const fs::path& workspace) {
    const char* home = std::getenv("HOME");
    const fs::path base = home != nullptr ? fs::path(home) : fs::path(".");
    return base / ".zolm" / "chains" / (links_file_stem(workspace) + ".txt");
}

std::error_code save_links(const fs::path& workspace, std::string_view text) {
    const fs::path path = links_path(workspace);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return ec;
    errno = 0;
    return zolm::replace_file(path, text) ? std::error_code() : last_error();
}

LoadedLinks load_links(const fs::path& workspace) {
    LoadedLinks out;
    const fs::path path = links_path(workspace);
    if (const auto text = read_text_file(path)) {
        out.lines = link_lines(*text);
        return out;
    }
    const fs::path old_path = workspace / ".zolm-chain";
    const auto old_text = read_text_file(old_path);
    if (!old_text) return out;
    // A file in the tool folder that does not read (not UTF-8, too large) is the user's too: it
    // is kept aside, never written over. The old file stays where it is: the user deletes it
    // once the copy is trusted.
    std::error_code ec;
    errno = 0;
    if (fs::exists(fs::symlink_status(path, ec)) && !zolm::move_aside_unreadable(path)) {
        out.messages.push_back(
            concat({"Found repo ", path_text(old_path),
                    " but could not migrate to tool home: ", path_text(path),
                    " does not read and could not be kept aside: ", last_error().message()}));
    } else if (const auto error = save_links(workspace, *old_text)) {
        out.messages.push_back(concat({"Found repo ", path_text(old_path),
                                       " but could not migrate to tool home: ", error.message()}));
    } else {
        out.messages.push_back(concat({"Migrated repo ", path_text(old_path), " to tool home ",
                                       path_text(path), " — the repo copy can be deleted."}));
    }
    out.lines = link_lines(*old_text);
    return out;
}

std::vector<std::string> validate_links(const std::vector<std::string>& lines,
                                        const std::vector<std::string>& known_workflows) {
    const std::set<std::string_view> known(known_workflows.begin(), known_workflows.end());
    std::vector<std::string> problems;
    for (const auto& line : lines) {
        const auto link = split_link_line(line);
        if (!link) {
            problems.push_back(concat({"Malformed link (expected Source->Target:label): ", line}));
            continue;
        }
        for (const std::string_view end : {link->source, link->target}) {
            if (!known.contains(end)) {
                problems.push_back(
                    concat({"Link references unknown workflow '", end, "': ", line}));
            }
        }
    }
    return problems;
}

bool link_endpoints_known(std::string_view line, const std::set<std::string, std::less<>>& known) {
    const auto link = split_link_line(line);
    return link && known.contains(link->source) && known.contains(link->target);
}

PartitionedLinks partition_link_lines(std::vector<std::string> lines,
                                      const std::set<std::string, std::less<>>& known) {
    PartitionedLinks out;
    for (auto& line : lines) {
        auto& into = link_endpoints_known(line, known) ? out.known_lines : out.stale_lines;
        into.push_back(std::move(line));
    }
    return out;
}

}  // namespace zolm::chain
