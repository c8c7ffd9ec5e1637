/*
 * Walks a workspace folder by folder with its own stack, reads the pipeline files and gathers the
 * variable names they mention into one set. The search works on plain text and does not parse
 * YAML, so a reference inside a comment counts as well. Folders and files that cannot be read, and
 * folder links that are not followed, go through Problems, which clears the scan's complete flag.
 * Its finish must run after the walk, so that the count of dropped problems becomes the last line.
 */
#include "services/pipeline_scan.hpp"

#include <array>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/text.hpp"
#include "records/document_file.hpp"

namespace zolm::services {

namespace fs = std::filesystem;

namespace {

// Seven problems give five lines and then "…and 2 more".
constexpr std::size_t kProblemsKept = 5;

constexpr std::array<std::string_view, 7> kSkippedFolders = {
    "bin", "obj", ".vs", ".git", "target", ".vscode", "node_modules"};

// Keeps the first few problems and counts the rest.
class Problems {
  public:
    explicit Problems(PipelineScan& scan) : scan_(scan) {}

    void add(std::string line) {
        // Cleared before the limit is looked at, so a problem whose text is dropped still makes
        // the scan incomplete.
        scan_.complete = false;
        if (scan_.problems.size() < kProblemsKept) {
            scan_.problems.push_back(std::move(line));
        } else {
            ++dropped_;
        }
    }
    void finish() {
        if (dropped_ > 0) scan_.problems.push_back(fmt::format("…and {} more", dropped_));
    }

  private:
    // Refers to the caller's scan, which must outlive this object.
    PipelineScan& scan_;
    std::size_t dropped_ = 0;
};

bool is_word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
// What a variable name is made of in a macro or after "variables.".
bool is_name_char(char c) {
    return is_word_char(c) || c == '.' || c == '-';
}
bool is_quote(char c) {
    return c == '\'' || c == '"';
}
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

bool is_skipped_pipeline_folder(std::string_view name) {
    for (const auto skipped : kSkippedFolders)
        if (name == skipped) return true;
    return false;
}

bool is_pipeline_file_name(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    // "Deploy.YML" gives "yml"; "a.yml.bak" gives "bak" and a trailing full stop gives an empty
    // extension, and neither matches.
    const std::string extension = ascii_lower(name.substr(dot + 1));
    return extension == "yml" || extension == "yaml";
}

void collect_pipeline_references(std::string_view text, std::unordered_set<std::string>& names) {
    // $(Name)
    for (std::size_t at = text.find("$("); at != std::string_view::npos;
         at = text.find("$(", at + 1)) {
        const std::size_t first = at + 2;
        std::size_t end = first;
        while (end < text.size() && is_name_char(text[end]))
            ++end;
        // The closing parenthesis must follow the name directly, so "$(a b)" adds nothing. The
        // search then goes on one character later and still finds the inner macro of "$($(Name))".
        if (end == first || end >= text.size() || text[end] != ')') continue;
        names.emplace(text.substr(first, end - first));
        at = end;
    }
    // variables.Name and variables['Name'] (or "Name") wherever they stand: inside ${{ }}, $[ ]
    // and the bare expressions of conditions alike.
    constexpr std::string_view kVariables = "variables";
    for (std::size_t at = text.find(kVariables); at != std::string_view::npos;
         at = text.find(kVariables, at + 1)) {
        // Skips words that merely end in "variables", such as "myvariables.Name".
        if (at > 0 && is_word_char(text[at - 1])) continue;
        std::size_t next = at + kVariables.size();
        if (next >= text.size()) break;
        if (text[next] == '.') {
            const std::size_t first = next + 1;
            // The first character may not be a full stop, but later ones may:
            // "variables.Build.Number" gives "Build.Number".
            if (first >= text.size() || text[first] == '.' || !is_name_char(text[first])) continue;
            std::size_t end = first;
            while (end < text.size() && is_name_char(text[end]))
                ++end;
            names.emplace(text.substr(first, end - first));
        } else if (text[next] == '[') {
            ++next;
            while (next < text.size() && is_blank(text[next]))
                ++next;
            if (next >= text.size() || !is_quote(text[next])) continue;
            const std::size_t first = next + 1;
            std::size_t end = first;
            // A "]" before the closing quote means that the quoted name is not complete, and the
            // match is dropped below.
            while (end < text.size() && !is_quote(text[end]) && text[end] != ']')
                ++end;
            if (end == first || end >= text.size() || !is_quote(text[end])) continue;
            std::size_t close = end + 1;
            while (close < text.size() && is_blank(text[close]))
                ++close;
            if (close >= text.size() || text[close] != ']') continue;
            names.emplace(text.substr(first, end - first));
        }
    }
}

PipelineScan scan_pipeline_variables(const std::string& root) {
    PipelineScan scan;
    if (root.empty()) {
        // Returns with complete still at its default of false, since nothing was searched.
        scan.problems.push_back("No local workspace folder is set on this profile.");
        return scan;
    }
    scan.complete = true;
    Problems problems(scan);
    std::error_code ec;
    if (!fs::is_directory(fs::path(root), ec)) {
        problems.add(
            fmt::format("The workspace folder {} does not exist or is not a folder.", root));
        return scan;
    }
    // An explicit stack keeps deep folder trees off the call stack; the order of the visits does
    // not matter because the names form a set.
    std::vector<fs::path> stack{fs::path(root)};
    while (!stack.empty()) {
        const fs::path folder = std::move(stack.back());
        stack.pop_back();
        fs::directory_iterator it(folder, ec);
        if (ec) {
            problems.add(
                fmt::format("Folder {} could not be read: {}", folder.string(), ec.message()));
            continue;
        }
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::directory_entry& entry = *it;
            const std::string name = entry.path().filename().string();
            // Kept apart from ec, which belongs to the iterator and is tested after the loop; one
            // bad entry must not end its folder.
            std::error_code status_ec;
            const auto own = entry.symlink_status(status_ec);
            const bool is_link = !status_ec && fs::is_symlink(own);
            // This follows links while symlink_status does not, so a link to a folder is both
            // is_folder and is_link.
            const bool is_folder = entry.is_directory(status_ec);
            if (status_ec) {
                problems.add(fmt::format("{} could not be read: {}", entry.path().string(),
                                         status_ec.message()));
                continue;
            }
            if (is_folder) {
                // Tested before the link check, so a linked "node_modules" does not make the scan
                // incomplete.
                if (is_skipped_pipeline_folder(name)) continue;
                // Following folder links could also loop without end, for example through a link
                // to a parent folder.
                if (is_link) {
                    problems.add(fmt::format("{} links to another folder and was not followed.",
                                             entry.path().string()));
                    continue;
                }
                stack.push_back(entry.path());
                continue;
            }
            if (!is_pipeline_file_name(name)) continue;
            const auto file = records::read_document_text(entry.path());
            if (!file) {
                problems.add(
                    fmt::format("{} could not be read: {}.", entry.path().string(), file.error()));
                continue;
            }
            collect_pipeline_references(file->text, scan.names);
        }
        // Set when stepping to the next entry failed. Names found before that stay in the scan,
        // but the unread rest makes it incomplete.
        if (ec) {
            problems.add(fmt::format("Folder {} could not be read to the end: {}", folder.string(),
                                     ec.message()));
        }
    }
    problems.finish();
    return scan;
}

}  // namespace zolm::services
