#include "features/chain_detail/message_templates.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "base/folder_entries.hpp"
#include "records/document_file.hpp"
#include "records/json_reader.hpp"

namespace zolm::features {

namespace fs = std::filesystem;

namespace {

std::string missing(std::string_view member) {
    return fmt::format("missing \"{}\"", member);
}

bool is_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);  // follows a link
}

std::optional<fs::path> templates_folder(const std::string& start_folder) {
    fs::path start(start_folder);
    if (is_folder(start / kTemplatesFolder)) return start / kTemplatesFolder;
    // "a/b/" names the folder "a/b", whose parent is "a"; a root or an empty path has none.
    if (!start.has_filename() && start.has_relative_path()) start = start.parent_path();
    const fs::path parent = start.parent_path();
    if (parent.empty() || parent == start) return std::nullopt;
    if (is_folder(parent / kTemplatesFolder)) return parent / kTemplatesFolder;
    return std::nullopt;
}

// RE2's \d, \w and \s stand for ASCII only. Their Unicode meanings: decimal digits; letters,
// marks that join them, decimal digits and connector punctuation; white space and separators.
constexpr std::string_view kDigit = "\\p{Nd}";
constexpr std::string_view kWord = "\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}";
constexpr std::string_view kSpace = "\\t\\n\\v\\f\\r\\p{Z}\\x{85}";

// The class an escape letter stands for in Unicode, written for where it stands; none for other
// letters. Inside brackets a negated word or space class has no RE2 spelling and keeps RE2's.
std::optional<std::string> unicode_class(char letter, bool in_brackets) {
    const auto set = [in_brackets](std::string_view members, bool negated) -> std::string {
        if (in_brackets) return std::string(members);
        return fmt::format("[{}{}]", negated ? "^" : "", members);
    };
    switch (letter) {
        case 'd':
            return std::string(kDigit);
        case 'D':
            return "\\P{Nd}";
        case 'w':
            return set(kWord, false);
        case 's':
            return set(kSpace, false);
        case 'W':
            return in_brackets ? std::nullopt : std::optional(set(kWord, true));
        case 'S':
            return in_brackets ? std::nullopt : std::optional(set(kSpace, true));
        default:
            return std::nullopt;
    }
}

// The pattern with \d, \w, \s and their negations made Unicode-aware; escaped backslashes,
// \Q...\E literals and [:name:] classes are left as they are.
std::string with_unicode_classes(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    bool in_brackets = false;
    bool bracket_start = false;  // just after "[" or "[^", where "]" is a member
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            const char letter = pattern[i + 1];
            bracket_start = false;
            if (letter == 'Q') {
                const auto end = pattern.find("\\E", i + 2);
                const std::size_t stop = end == std::string_view::npos ? pattern.size() : end + 2;
                out.append(pattern.substr(i, stop - i));
                i = stop - 1;
                continue;
            }
            if (auto replaced = unicode_class(letter, in_brackets)) {
                out += *replaced;
            } else {
                out.append(pattern.substr(i, 2));
            }
            ++i;
            continue;
        }
        if (!in_brackets) {
            out += c;
            if (c == '[') {
                in_brackets = bracket_start = true;
                if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
            }
            continue;
        }
        if (c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            const auto end = pattern.find(":]", i + 2);
            const std::size_t stop = end == std::string_view::npos ? i + 1 : end + 2;
            out.append(pattern.substr(i, stop - i));
            i = stop - 1;
        } else {
            if (c == ']' && !bracket_start) in_brackets = false;
            out += c;
        }
        bracket_start = false;
    }
    return out;
}

}  // namespace

std::variant<MessageTemplate, std::string> read_message_template(const std::string& text) {
    // Checked first against the reader's depth and size limits, so that a document nested beyond
    // them is refused before a value is built (and later rendered) from it.
    if (auto error = records::json_text_error(text)) return fmt::format("invalid JSON: {}", *error);
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return fmt::format("invalid JSON: {}", e.what());
    }
    const auto text_member = [&doc](const char* name) -> const std::string* {
        if (!doc.is_object()) return nullptr;
        const auto it = doc.find(name);
        return it != doc.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    MessageTemplate t;
    const std::string* name = text_member("name");
    if (!name) return missing("name");
    const std::string* queue = text_member("queue");
    if (!queue) return missing("queue");
    const std::string* pattern = text_member("match");
    if (!pattern) return missing("match");
    std::string error;
    t.match = compile_template_pattern(*pattern, &error);
    if (!t.match) return fmt::format("invalid \"match\" regex: {}", error);
    const auto body = doc.find("body");
    if (body == doc.end()) return missing("body");
    t.name = *name;
    t.queue = *queue;
    t.body = std::move(*body);
    return t;
}

std::shared_ptr<const re2::RE2> compile_template_pattern(const std::string& pattern,
                                                         std::string* error) {
    re2::RE2::Options options;  // UTF-8, case-sensitive, "." stops at a line break
    options.set_log_errors(false);
    auto re = std::make_shared<const re2::RE2>(with_unicode_classes(pattern), options);
    if (re->ok()) return re;
    if (error) *error = re->error();
    return nullptr;
}

LoadedTemplates load_message_templates(const std::string& start_folder) {
    LoadedTemplates out;
    const auto folder = templates_folder(start_folder);
    if (!folder) return out;
    for (const auto& entry : folder_entry_names(*folder).value_or(std::vector<std::string>{})) {
        // "x.json" exactly: not "x.JSON", not "x.json.bak", not ".json" alone.
        if (entry.size() <= 5 || !entry.ends_with(".json")) continue;
        const fs::path path = *folder / entry;
        const std::string shown = path.string();
        auto text = records::read_document_text(path);
        if (!text) {
            out.errors.push_back(fmt::format("{}: {}", shown, text.error()));
            continue;
        }
        auto read = read_message_template(text->text);
        if (auto* reason = std::get_if<std::string>(&read)) {
            out.errors.push_back(fmt::format("{}: {}", shown, *reason));
            continue;
        }
        out.templates.push_back(std::move(std::get<MessageTemplate>(read)));
    }
    std::stable_sort(
        out.templates.begin(), out.templates.end(),
        [](const MessageTemplate& a, const MessageTemplate& b) { return a.name < b.name; });
    return out;
}

}  // namespace zolm::features
