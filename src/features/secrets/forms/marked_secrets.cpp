#include "features/secrets/forms/marked_secrets.hpp"

#include <algorithm>
#include <vector>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/command_flags.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/public_values.hpp"

namespace zolm::features::secret_forms {

MarkedMembers::MarkedMembers(std::string_view parent)
    : under_authentication_(equals_lower(parent, "authentication")) {}

void MarkedMembers::read(std::string_view member, std::string_view text, bool is_true, bool holds,
                         Span place) {
    const std::optional<Span> value = holds ? std::optional(place) : std::nullopt;
    if (equals_lower(member, "kind")) {
        kind_secret_ = text == "Secret";
    } else if (equals_lower(member, "secret") || equals_lower(member, "issecret")) {
        marked_ = is_true;
    } else if (equals_lower(member, "type")) {
        secure_type_ = equals_lower(text, "securestring") || equals_lower(text, "secureobject");
        raw_type_ = equals_lower(text, "raw");
    } else if (equals_lower(member, "value")) {
        value_ = value;
        value_expression_ = is_logic_app_expression(trim(text));
    } else if (equals_lower(member, "defaultvalue")) {
        default_value_ = is_arm_expression(trim(text)) ? std::nullopt : value;
    }
}

namespace {

// The shapes of the members `MarkedMembers::read` takes into account.
constexpr LowerWordShapes kMarkingMemberShapes = [] {
    LowerWordShapes shapes;
    for (const std::string_view member : MarkedMembers::kTaken)
        shapes.add(member);
    return shapes;
}();

}  // namespace

bool MarkedMembers::takes(std::string_view member) {
    return kMarkingMemberShapes.may_equal(member) &&
           std::ranges::any_of(
               kTaken, [member](std::string_view taken) { return equals_lower(member, taken); });
}

bool MarkedMembers::holds_entries(std::string_view member) {
    return member == "data" || member == "stringData";
}

std::optional<Span> MarkedMembers::marked_value_place() const {
    if (marked_) return value_;
    if (raw_type_ && under_authentication_ && !value_expression_) return value_;
    if (secure_type_) return default_value_;
    return std::nullopt;
}

bool is_arm_expression(std::string_view value) {
    return value.size() >= 2 && value.starts_with('[') && value.ends_with(']') &&
           !value.starts_with("[[");
}

bool is_logic_app_expression(std::string_view value) {
    return value.starts_with('@') && !value.starts_with("@@");
}

YamlMarkedSecrets::YamlMarkedSecrets(std::string_view text, Spans& found)
    : text_(text), found_(found) {}

void YamlMarkedSecrets::read_other(const syntax::YamlStep& step) {
    using syntax::YamlMeets;
    if (flow_depth_ > 0) {
        // A flow collection is read as its text, whole: a data entry's value.
        if (step.meets == YamlMeets::mapping || step.meets == YamlMeets::list) ++flow_depth_;
        if (step.meets == YamlMeets::end && --flow_depth_ == 0)
            read_scalar({flow_start_, step.place.second}, false);
        return;
    }
    switch (step.meets) {
        case YamlMeets::mapping:
        case YamlMeets::list:
            flag_before_ = false;
            if (!step.spelled.empty()) {
                flow_depth_ = 1;
                flow_start_ = step.place.first;
                return;
            }
            if (key_holds_entries()) entries_column_ = key_column_;
            open_.push_back({.list = step.meets == YamlMeets::list,
                             .entries = in_entries() || key_holds_entries() ||
                                        (open_.empty() && step.column > entries_column_ &&
                                         entries_column_ >= 0)});
            key_ = {};
            return;
        case YamlMeets::end:
            flag_before_ = false;
            if (!open_.empty()) open_.pop_back();
            key_ = {};
            return;
        case YamlMeets::scalar:
            read_scalar(step.place, step.form == syntax::ValueForm::block);
            return;
        case YamlMeets::document:
            end_document();
            return;
        case YamlMeets::key:
        case YamlMeets::nothing:
            return;  // read in `read`
    }
}

void YamlMarkedSecrets::end_document() {
    if (kind_secret_) found_.insert(found_.end(), entries_.begin(), entries_.end());
    kind_secret_ = false;
    entries_.clear();
    entries_column_ = -1;
}

bool YamlMarkedSecrets::in_entries() const {
    return !open_.empty() && open_.back().entries;
}
bool YamlMarkedSecrets::in_mapping() const {
    return !open_.empty() && !open_.back().list;
}
bool YamlMarkedSecrets::key_holds_entries() const {
    return in_mapping() && MarkedMembers::holds_entries(key_);
}

void YamlMarkedSecrets::read_scalar(Span place, bool block) {
    const std::string_view value = text_.substr(place.first, place.second - place.first);
    if (in_mapping()) {
        flag_before_ = false;
        if (key_ == "kind" && key_column_ == 0) kind_secret_ = kind_secret_ || value == "Secret";
        // A value on the lines below "data:" holds the entries as its text.
        const bool entries =
            in_entries() || (key_holds_entries() && place.first > key_line_end_ && block);
        if (entries && !value.empty()) entries_.push_back(place);
        key_ = {};
        return;
    }
    if (open_.empty()) return;
    // A block list's item after a secret flag alone is its value.
    if (flag_before_ && !value.empty() && value.front() != '-' && !is_flag(value))
        found_.push_back(place);
    flag_before_ = is_secret_flag_alone(value);
}

namespace {

// The text inside the quote at `at` up to its closing quote on its line, "\\" escaping the next
// character; none (an empty span at `at`) where no quote opens there or it does not close.
Span quoted_on_line(std::string_view text, std::size_t at) {
    if (at == text.size() || !is_quote(text[at])) return {at, at};
    for (std::size_t i = at + 1; i < text.size() && !is_line_end(text[i]); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == text[at])
            return {at + 1, i};
    }
    return {at, at};
}

// Whether a default value found inside its quotes is one to hide: it holds something and is no
// placeholder ("${var.partner}").
bool is_default_worth_hiding(std::string_view text, Span value) {
    const std::string_view held = trim(text.substr(value.first, value.second - value.first));
    return !held.empty() && !is_flag(held) && !is_placeholder_in(text, value);
}

// Where the word of name characters at `at` ends, and the blanks after it: where what follows
// it starts.
std::size_t past_word(std::string_view text, std::size_t at) {
    return past_blanks(text, run_end(text, at, is_name_char));
}

}  // namespace

void find_bicep_secure_parameters(std::string_view text, Spans& found) {
    constexpr std::string_view kSecure = "@secure()";
    constexpr std::string_view kParam = "param";
    for (std::size_t at = find_text(text, kSecure, 0); at != std::string_view::npos;
         at = find_text(text, kSecure, at)) {
        at += kSecure.size();
        // The other decorators and comments between, each on a line of its own.
        for (at = past_white_space(text, at);
             at < text.size() && (text[at] == '@' || text.substr(at, 2) == "//");
             at = past_white_space(text, end_of_line(text, at))) {
        }
        if (!text.substr(at).starts_with(kParam) || blank_size(text, at + kParam.size()) == 0)
            continue;
        const std::size_t type = past_word(text, past_blanks(text, at + kParam.size()));
        const std::size_t joiner = past_word(text, type);
        if (joiner == text.size() || text[joiner] != '=') continue;
        const std::size_t quote = past_blanks(text, joiner + 1);
        if (quote == text.size() || text[quote] != '\'') continue;
        const Span value = quoted_on_line(text, quote);
        if (value.second > value.first && is_default_worth_hiding(text, value))
            found.push_back(value);
        at = value.second;
    }
}

void find_terraform_sensitive_defaults(std::string_view text, Spans& found) {
    constexpr std::string_view kVariable = "variable";
    for (std::size_t at = find_text(text, kVariable, 0); at != std::string_view::npos;
         at = find_text(text, kVariable, at)) {
        const std::size_t label = past_blanks(text, at + kVariable.size());
        at += kVariable.size();
        if (!starts_word(text, at - kVariable.size()) || label == at) continue;
        const Span name = quoted_on_line(text, label);
        if (name.second == name.first) continue;
        const std::size_t open = past_blanks(text, name.second + 1);
        if (open == text.size() || text[open] != '{') continue;
        bool sensitive = false;
        Span default_value;
        std::size_t depth = 1;
        for (at = open + 1; at < text.size() && depth > 0;) {
            const char c = text[at];
            if (c == '"') {
                const Span inside = quoted_on_line(text, at);
                at = inside.second == inside.first ? end_of_line(text, at) : inside.second + 1;
            } else if (c == '#' || text.substr(at, 2) == "//") {
                at = end_of_line(text, at);
            } else if (text.substr(at, 2) == "/*") {
                at = std::min(text.find("*/", at + 2), text.size());
            } else if (depth == 1 && is_letter(c) && !is_name_char(text[at - 1])) {
                // An attribute at the block's own level: "sensitive = true", `default = "..."`.
                const std::string_view attribute =
                    text.substr(at, run_end(text, at, is_name_char) - at);
                const std::size_t joiner = past_word(text, at);
                at += attribute.size();
                if (joiner == text.size() || text[joiner] != '=' ||
                    text.substr(joiner, 2) == "==") {
                    continue;
                }
                const std::size_t value = past_blanks(text, joiner + 1);
                if (attribute == "sensitive") {
                    sensitive = text.substr(value, 4) == "true" &&
                                !is_name_char(value + 4 < text.size() ? text[value + 4] : ' ');
                } else if (attribute == "default" && value < text.size() && text[value] == '"') {
                    default_value = quoted_on_line(text, value);
                }
            } else {
                depth += c == '{' ? 1 : 0;
                depth -= c == '}' ? 1 : 0;
                ++at;
            }
        }
        if (sensitive && default_value.second > default_value.first &&
            is_default_worth_hiding(text, default_value)) {
            found.push_back(default_value);
        }
    }
}

void find_jaas_user_passwords(std::string_view text, Spans& found) {
    constexpr std::string_view kModule = "LoginModule";
    for (std::size_t module = text.find(kModule); module != std::string_view::npos;
         module = text.find(kModule, module)) {
        std::size_t at = module + kModule.size();
        while (at < text.size() && text[at] != ';') {
            if (text[at] == '"') {
                const std::size_t close = std::min(text.find('"', at + 1), text.size());
                at = close + 1;
                continue;
            }
            const std::size_t name_end = run_end(text, at, is_name_char);
            if (name_end > at && starts_word(text, at) &&
                text.substr(at, name_end - at).starts_with("user_") && name_end - at > 5 &&
                name_end + 1 < text.size() && text[name_end] == '=' && text[name_end + 1] == '"') {
                const std::size_t close = text.find('"', name_end + 2);
                if (close == std::string_view::npos) return;
                if (close > name_end + 2) found.emplace_back(name_end + 2, close);
                at = close + 1;
                continue;
            }
            at = std::max(name_end, at + 1);
        }
        module = at;
    }
}

}  // namespace zolm::features::secret_forms
