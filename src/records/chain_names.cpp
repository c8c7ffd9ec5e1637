#include "records/chain_names.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/text.hpp"
#include "records/document_file.hpp"

namespace zolm::records {

namespace {

std::filesystem::path names_path(const std::string& folder) {
    return std::filesystem::path(folder) / kChainNamesFile;
}

// Calls `visit` with every line of the text, without its "\n" (and a "\r" before it).
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        visit(line);
    }
}

// The label a "label = name" line names; none for a line without "=".
std::optional<std::string_view> line_label(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return trim(line.substr(0, equals));
}

std::map<std::string, std::string> parse_chain_names(std::string_view text) {
    std::map<std::string, std::string> names;
    for_each_line(text, [&](std::string_view line) {
        const auto label = line_label(line);
        if (!label) return;
        names.insert_or_assign(std::string(*label),
                               std::string(trim(line.substr(line.find('=') + 1))));
    });
    return names;
}

}  // namespace

std::map<std::string, std::string> load_chain_names(const std::string& folder) {
    // An empty folder text names no profile folder: reading it would look in the current folder.
    if (folder.empty()) return {};
    const auto text = read_text_file(names_path(folder));
    return text ? parse_chain_names(*text) : std::map<std::string, std::string>{};
}

std::map<std::string, std::string> rename_chain(const std::string& folder, const std::string& label,
                                                const std::string& name) {
    if (folder.empty()) return {};
    const auto path = names_path(folder);
    const FileLock lock(path);
    // A file that is there but cannot be read is kept aside rather than saved over.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) &&
        !read_document_text(path) && !move_aside_unreadable(path)) {
        return {};
    }
    // Only the chain's own lines change: the first is replaced (or the line is added at the end)
    // and any later ones go; every other line, with "=" or without, is kept as it was.
    const auto old_text = read_text_file(path).value_or("");
    const std::string renamed = label + " = " + name;
    std::string text;
    bool placed = name.empty();
    for_each_line(old_text, [&](std::string_view line) {
        if (line_label(line) != std::optional<std::string_view>(label)) {
            text.append(line).append("\n");
        } else if (!placed) {
            text += renamed + "\n";
            placed = true;
        }
    });
    if (!placed) text += renamed + "\n";
    replace_file(path, text, MissingFolder::Fail);
    return parse_chain_names(text);
}

std::string chain_display_name(const std::map<std::string, std::string>& names,
                               std::string_view label) {
    std::string key(label);
    const auto found = names.find(key);
    return found == names.end() ? key : found->second;
}

}  // namespace zolm::records
