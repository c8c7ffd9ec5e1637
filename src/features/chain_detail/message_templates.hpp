#pragma once
// Message templates: JSON files in the workspace that compose the body of a test message for one
// queue from the name of the file the message announces.
//
// A template file holds "name", "queue", "match" (a pattern whose named groups, written
// (?P<name>...), become variables) and "body" (any JSON value whose strings and member names hold
// {{variable}} or {{variable | filter}} placeholders). The patterns come from the workspace, so
// they are run by an engine that matches in linear time whatever the pattern.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace re2 {
class RE2;
}

namespace zolm::features {

struct MessageTemplate {
    std::string name;   // its button's label, and how the apply handler finds it
    std::string queue;  // offered under this queue's send panel (exact comparison)
    std::shared_ptr<const re2::RE2> match;  // compiled at load
    nlohmann::json body;

    bool operator==(const MessageTemplate&) const = default;
};

// The folder below a workspace that holds the templates.
inline constexpr const char* kTemplatesFolder = ".zolm-runner/message-templates";

struct LoadedTemplates {
    std::vector<MessageTemplate> templates;  // sorted by name (bytes), stable
    std::vector<std::string> errors;         // "{path}: {reason}", one per rejected file
};

// The template of one file's text, or the reason it is rejected.
std::variant<MessageTemplate, std::string> read_message_template(const std::string& text);

// Looks for the templates folder in `start_folder`, else in its parent, never higher, and loads
// every "*.json" file in it. A missing folder gives two empty lists.
LoadedTemplates load_message_templates(const std::string& start_folder);

// The pattern as compiled for every template: UTF-8, case-sensitive, with Unicode-aware \d, \w
// and \s (and their negations; inside brackets \W and \S keep RE2's ASCII meaning); its error
// text when it does not compile.
std::shared_ptr<const re2::RE2> compile_template_pattern(const std::string& pattern,
                                                         std::string* error);

}  // namespace zolm::features
