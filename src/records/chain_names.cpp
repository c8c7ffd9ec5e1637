#include "records/chain_names.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/text.hpp"
#include "records/document_file.hpp"

namespace zolm::records {

namespace {

std::filesystem::path names_path(const std::string& folder) {
    return std::filesystem::path(folder) / kChainNamesFile;
}

}  // namespace

std::map<std::string, std::string> load_chain_names(const std::string& folder) {
    std::map<std::string, std::string> names;
    // An empty folder text names no profile folder: reading it would look in the current folder.
    if (folder.empty()) return names;
    const auto text = read_text_file(names_path(folder));
    if (!text) return names;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        names.insert_or_assign(std::string(trim(line.substr(0, equals))),
                               std::string(trim(line.substr(equals + 1))));
    }
    return names;
}

void save_chain_names(const std::string& folder, const std::map<std::string, std::string>& names) {
    if (folder.empty()) return;
    std::vector<std::string> lines;
    lines.reserve(names.size());
    for (const auto& [label, name] : names)
        lines.push_back(label + " = " + name);
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    text += '\n';
    replace_file(names_path(folder), text, MissingFolder::Fail);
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
    auto names = load_chain_names(folder);
    if (name.empty()) {
        names.erase(label);
    } else {
        names.insert_or_assign(label, name);
    }
    save_chain_names(folder, names);
    return names;
}

}  // namespace zolm::records
