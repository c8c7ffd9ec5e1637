#include "features/secrets/forms/name_value_lists.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/lone_keys.hpp"
#include "features/secrets/forms/marked_secrets.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/secret_rules.hpp"
#include "features/secrets/forms/value_name.hpp"

namespace zolm::features::secret_forms {

namespace {

// Siblings of which one names the value the other holds, as each syntax writes a setting kept as
// a name and a value: {"name": "DB_PASSWORD", "value": "..."}. Members' names in lower case.
struct SiblingNames {
    std::string_view name;
    std::string_view value;
};
constexpr SiblingNames kSiblingNames[] = {
    {"name", "value"},                      // a container's environment, an app's settings
    {"key", "value"},                       // .NET's <add key=...>, a Java properties entry
    {"id", "value"},                        // WiX's <Property Id=... Value=...>
    {"variable", "value"},                  // a pipeline's variables
    {"name", "defaultvalue"},               // Service Fabric's application parameters
    {"parameterkey", "parametervalue"},     // CloudFormation's parameters
    {"param-name", "param-value"},          // web.xml's context and init parameters
    {"env-entry-name", "env-entry-value"},  // web.xml's environment entries
    {"key", "string"},                      // a property list's <key> and <string>
};

// The shapes of the words of the table and of "securevalue": a member of none other shape is
// none of them.
constexpr LowerWordShapes kMemberWordShapes = [] {
    LowerWordShapes shapes;
    for (const SiblingNames& row : kSiblingNames) {
        shapes.add(row.name);
        shapes.add(row.value);
    }
    shapes.add("securevalue");
    return shapes;
}();

// The shapes of the members a mapping's reading takes into account: those of `kMemberWordShapes`
// and those `MarkedMembers` takes.
constexpr LowerWordShapes kTakenMemberShapes = [] {
    LowerWordShapes shapes = kMemberWordShapes;
    for (const std::string_view member : MarkedMembers::kTaken)
        shapes.add(member);
    return shapes;
}();

// The table's spelling of a member's name where it stands on the side `side` of a row; empty
// where it stands on none.
std::string_view sibling_word(std::string_view member, std::string_view SiblingNames::*side) {
    for (const SiblingNames& row : kSiblingNames)
        if (equals_lower(member, row.*side)) return row.*side;
    return {};
}

bool are_siblings(std::string_view name, std::string_view value) {
    return std::ranges::any_of(kSiblingNames, [&](const SiblingNames& row) {
        return row.name == name && row.value == value;
    });
}

}  // namespace

bool are_sibling_names(std::string_view name, std::string_view value) {
    return are_siblings(sibling_word(name, &SiblingNames::name),
                        sibling_word(value, &SiblingNames::value));
}

bool NameValueMembers::takes(std::string_view member) {
    return kMemberWordShapes.may_equal(member) &&
           (equals_lower(member, "securevalue") ||
            !sibling_word(member, &SiblingNames::name).empty() ||
            !sibling_word(member, &SiblingNames::value).empty());
}

bool NameValueMembers::read(std::string_view member, std::string_view text, Span place) {
    return read(member, text, place, text);
}

bool NameValueMembers::read(std::string_view member, std::string_view text, Span place,
                            std::string_view spelled) {
    // Most members are none of the table's names nor "secureValue", and change nothing: they are
    // told apart at once, before their value is judged.
    if (!kMemberWordShapes.may_equal(member)) return false;
    const EntryValue read{text, spelled};
    if (equals_lower(member, "securevalue")) {
        const bool holds = sibling_value_holds(read);
        if (holds) secret_place_ = place;
        return holds;
    }
    // Once a name and its value are read, the next name or value starts another pair, as a
    // property list's dictionary writes its entries one after the other.
    const bool pair_read = are_siblings(name_word_, value_word_);
    if (const std::string_view word = sibling_word(member, &SiblingNames::name); !word.empty()) {
        if (pair_read) value_word_ = {};
        name_word_ = word;
        secret_name_ = sibling_names_secret(read);
        name_seen_ = name_seen_ || word == "name";
        if (is_key_alone(member)) {
            key_ = true;
            key_text_ = trim(text);
            key_place_ = place;
        }
    } else if (const std::string_view word = sibling_word(member, &SiblingNames::value);
               !word.empty()) {
        if (pair_read) name_word_ = {};
        value_word_ = word;
        value_seen_ = true;
        // A value that ends a pair whose name names no secret is not judged: the next name starts
        // another pair, which this value is none of.
        value_ = (secret_name_ || !are_siblings(name_word_, word)) && sibling_value_holds(read);
        value_place_ = place;
    } else {
        return false;
    }
    if (!secret_name_ || !value_ || !are_siblings(name_word_, value_word_)) return false;
    secret_place_ = value_place_;
    return true;
}

std::optional<Span> NameValueMembers::lone_key_place(const ValueName& parent) const {
    if (!key_ || value_seen_) return std::nullopt;
    const Stands where = name_seen_ ? Stands::KeyBesideName : Stands::LoneKey;
    return judge_entry(parent, where, std::string_view(key_text_)) ? std::optional(key_place_)
                                                                   : std::nullopt;
}

YamlListSecrets::YamlListSecrets(std::string_view text, const ValueName& name, Spans& found)
    : text_(text), name_(name), found_(found) {}

void YamlListSecrets::read_other(const syntax::YamlStep& step) {
    using syntax::YamlMeets;
    // The mappings open before a root are those its last closing left.
    if (step.meets != YamlMeets::end) closed_count_ = open_count_;
    if (flow_depth_ > 0) {
        // A flow collection on a key's or an item's line is read as its text, whole.
        if (step.meets == YamlMeets::mapping || step.meets == YamlMeets::list) ++flow_depth_;
        if (step.meets == YamlMeets::end && --flow_depth_ == 0)
            read_value({flow_start_, step.place.second}, syntax::ValueForm::bare,
                       end_of_line(text_, flow_start_));
        return;
    }
    switch (step.meets) {
        case YamlMeets::mapping:
        case YamlMeets::list:
            if (!step.spelled.empty()) {
                flow_depth_ = 1;
                flow_start_ = step.place.first;
            } else {
                open(step.meets == YamlMeets::list, step.column);
            }
            return;
        case YamlMeets::end:
            close();
            return;
        case YamlMeets::scalar:
            read_value(step.place, step.form, step.line_end);
            return;
        case YamlMeets::document:
            return;
        case YamlMeets::key:
        case YamlMeets::nothing:
            return;  // read in `read`
    }
}

void YamlListSecrets::open(bool list, long column) {
    if (open_count_ == 0) {
        column_ = column;
        if (!list && resumes_mapping_read(column)) return;
    } else if (!innermost().list) {
        // A collection as a key's value: the key holds no text of its own.
        read_member({}, std::nullopt);
    }
    Open* const holder = innermost_;  // none at the root
    Open& opened = next_place();
    // The place is cleared where it stands, as one used before keeps its room.
    opened = Open{.list = list, .column = column};
    if (holder == nullptr) {
        opened.under = list ? &name_ : &none_;
        if (const Open* before = mapping_read_before(); before != nullptr) {
            opened.under = before->key_over_lines ? &before->key : &none_;
            opened.marked = before->key_over_lines && before->key.names_secret();
            opened.names_secrets =
                list && before->key_over_lines && equals_lower(before->member, "secrets");
        }
    } else if (holder->list) {
        opened.item = !list;
        opened.marked = holder->marked;
        opened.names_secrets = holder->names_secrets;
        opened.under = holder->under;
    } else {
        opened.under = &holder->key;
        opened.marked = holder->key.names_secret();
        opened.names_secrets = list && equals_lower(holder->member, "secrets");
    }
    push(opened);
}

// The first place past those open and those closing: where a mapping or a list opens next.
YamlListSecrets::Open& YamlListSecrets::next_place() {
    return open_count_ < open_.size() ? open_[open_count_] : open_.emplace_back();
}

// Opens the mapping or the list made in `next_place()`.
void YamlListSecrets::push(Open& opened) {
    innermost_ = &opened;
    closed_count_ = ++open_count_;
}

// Finds what a mapping holds once its members are all read: a key without a value beside
// it, under the name the mapping stands under, and a value its members mark secret. Once
// the root closes, the mappings open before are kept as the lines read before it: a line
// that ends the structure (prose, "---", a key less far in than any mapping) leaves the
// verdicts of the keys above it standing for what follows, as they stood for the lines of
// the text before it was read as YAML.
void YamlListSecrets::close() {
    const Open& closed = innermost();
    if (!closed.list) {
        if (const auto key = closed.members.lone_key_place(*closed.under)) found_.push_back(*key);
        if (const auto value = closed.marked_members.marked_value_place()) found_.push_back(*value);
    }
    if (--open_count_ > 0) {
        innermost_ = &open_[open_count_ - 1];
        return;
    }
    innermost_ = nullptr;
    before_count_ = kept_before_;
    for (std::size_t at = 0; at < closed_count_; ++at, ++before_count_) {
        if (before_count_ < before_.size()) {
            before_[before_count_] = std::move(open_[at]);
        } else {
            before_.push_back(std::move(open_[at]));
        }
    }
    closed_count_ = 0;
}

// Keeps, of the mappings open before the root that opens at `column`, those no further in,
// as the lines before it: gives the innermost, none where none stands.
const YamlListSecrets::Open* YamlListSecrets::mapping_read_before() {
    std::size_t kept = before_count_;
    while (kept > 0 && (before_[kept - 1].list || before_[kept - 1].column > column_))
        --kept;
    kept_before_ = kept;
    return kept > 0 ? &before_[kept - 1] : nullptr;
}

// A root mapping at the column of a mapping open before it goes on with it, its members
// read before counted with the next ("name: DB_PASSWORD\nSee the wiki.\nvalue: ...").
bool YamlListSecrets::resumes_mapping_read(long column) {
    column_ = column;
    const Open* before = mapping_read_before();
    if (before == nullptr || before->column != column) return false;
    --kept_before_;
    // It stands under the key of the mapping before it, as it stood.
    const ValueName* under = &none_;
    for (std::size_t at = kept_before_; at > 0; --at) {
        if (before_[at - 1].list) continue;
        if (before_[at - 1].key_over_lines) under = &before_[at - 1].key;
        break;
    }
    Open& resumed = next_place();
    resumed = std::move(before_[kept_before_]);
    resumed.under = under;
    push(resumed);
    return true;
}

void YamlListSecrets::read_key(const syntax::YamlStep& step) {
    Open& mapping = innermost();
    const bool read = !step.spelled.empty() && name_run_end(step.spelled, 0) == step.spelled.size();
    mapping.member = read ? step.spelled : std::string_view();
    mapping.key_line_end = step.line_end;
    mapping.key = ValueName(mapping.member);
}

// A scalar's text (a flow collection's too) where it stands, and where its first line ends: a
// mapping's member's value, or a list's item.
void YamlListSecrets::read_value(Span place, syntax::ValueForm form, std::size_t line_end) {
    if (open_count_ == 0) return;
    if (!innermost().list) {
        read_member(place, form);
        return;
    }
    const Open& list = innermost();
    const std::string_view value = text_.substr(place.first, place.second - place.first);
    // A key in hex is judged on the item's first line, the text below it a note of its own
    // ("- ec37...\n  rotated in May").
    const Span first_line{place.first, std::min(place.second, line_end)};
    if (!list.under->text().empty() &&
        judge_entry(*list.under, Stands::List,
                    value.substr(0, first_line.second - first_line.first))) {
        found_.push_back(first_line);
        return;
    }
    if (list.marked && !list.names_secrets && judge_entry(*list.under, Stands::SecretList, value))
        found_.push_back(place);
}

// The value of the key being read, where it stands (none where it holds no text: nothing, or
// a collection). A value on the lines below the key is read for "value", "secureValue" and a
// secret name's entries alone.
void YamlListSecrets::read_member(Span place, std::optional<syntax::ValueForm> form) {
    Open& mapping = innermost();
    mapping.key_over_lines =
        !form || (place.first > mapping.key_line_end && *form != syntax::ValueForm::block);
    // A member of a name that no members' table takes tells nothing but below a secret name:
    // most members, let go before anything else is asked.
    if (mapping.member.empty() ||
        (!mapping.marked && !kTakenMemberShapes.may_equal(mapping.member)))
        return;
    judge_member(mapping, place, form);
}

// The value of a member that a members' table takes, or of one below a secret name
// (`read_member`).
void YamlListSecrets::judge_member(Open& mapping, Span place,
                                   std::optional<syntax::ValueForm> form) {
    const std::string_view member = mapping.member;
    const bool entry = mapping.marked && !mapping.item;
    const bool below = !form || place.first > mapping.key_line_end;
    if (!form || (below && !entry && !equals_lower(member, "value") &&
                  !equals_lower(member, "securevalue"))) {
        place = {mapping.key_line_end, mapping.key_line_end};
    }
    const std::string_view value_text = text_.substr(place.first, place.second - place.first);
    if (mapping.members.read(member, value_text, place))
        found_.push_back(mapping.members.secret_place());
    // What follows reads a member that marks a value, or one of a mapping below a secret name.
    if (!mapping.marked && !MarkedMembers::takes(member)) return;
    const std::string_view held = trim(value_text);
    const bool holds = !held.empty() && !is_flag(held);
    mapping.marked_members.read(member, value_text, equals_lower(held, "true"), holds, place);
    if (holds && ((entry && judge_entry(ValueName(member), Stands::SecretsParent, held)) ||
                  (mapping.marked && mapping.item && equals_lower(member, "value") &&
                   judge_entry(*mapping.under, Stands::SecretList, held)))) {
        found_.push_back(place);
    }
}

}  // namespace zolm::features::secret_forms
