#include "features/chain_detail/message_templates.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "records/document_file.hpp"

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

// The template of one file's text, or the reason it is rejected.
std::variant<MessageTemplate, std::string> read_template(const std::string& text) {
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
    t.body = *body;
    return t;
}

}  // namespace

std::shared_ptr<const re2::RE2> compile_template_pattern(const std::string& pattern,
                                                         std::string* error) {
    re2::RE2::Options options;  // UTF-8, case-sensitive, "." stops at a line break
    options.set_log_errors(false);
    auto re = std::make_shared<const re2::RE2>(pattern, options);
    if (re->ok()) return re;
    if (error) *error = re->error();
    return nullptr;
}

LoadedTemplates load_message_templates(const std::string& start_folder) {
    LoadedTemplates out;
    const auto folder = templates_folder(start_folder);
    if (!folder) return out;
    std::error_code ec;
    fs::directory_iterator it(*folder, ec);
    if (ec) return out;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path path = it->path();
        const std::string file_name = path.filename().string();
        // "x.json" exactly: not "x.JSON", not "x.json.bak", not ".json" alone.
        if (file_name.size() <= 5 || !file_name.ends_with(".json")) continue;
        const std::string shown = path.string();
        auto text = records::read_document_text(path);
        if (!text) {
            out.errors.push_back(fmt::format("{}: {}", shown, text.error()));
            continue;
        }
        auto read = read_template(text->text);
        if (auto* reason = std::get_if<std::string>(&read)) {
            out.errors.push_back(fmt::format("{}: {}", shown, *reason));
            continue;
        }
        out.templates.push_back(std::move(std::get<MessageTemplate>(read)));
    }
    std::stable_sort(out.templates.begin(), out.templates.end(),
                     [](const MessageTemplate& a, const MessageTemplate& b) { return a.name < b.name; });
    return out;
}

}  // namespace zolm::features
