#include "features/secrets/forms/xml.hpp"

#include <optional>
#include <vector>

#include "base/scratch_room.hpp"
#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/hex_keys.hpp"
#include "features/secrets/forms/name_value_lists.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/secret_rules.hpp"
#include "features/secrets/forms/value_name.hpp"
#include "features/secrets/syntax/xml.hpp"

namespace zolm::features::secret_forms {

namespace {

using syntax::XmlEndTag;
using syntax::XmlStartTag;
using syntax::XmlText;

// A value as a reader judges it: decoded and trimmed, and its spelling in the text, trimmed, where
// the secret stands.
struct XmlValue {
    std::string_view value;
    std::string_view spelled;
    Span place;
};

// Whether the rules judge a value secret under `name`, standing as `where` says, read decoded
// or as spelled: a plain reading of one never overrides a secret reading of the other.
bool is_secret(const ValueName& name, Stands where, const XmlValue& value) {
    return static_cast<bool>(judge_entry(name, where, {value.value, value.spelled}));
}

// What an element's name says of what it holds, judged once for each name a text repeats.
struct TagName {
    bool names_secret = false;  // `names_secret`
    bool key_alone = false;     // a key alone, its parent saying what for (`is_key_alone`)
    bool member = false;        // a member of a name/value pair (`NameValueMembers::takes`)
    // It holds secrets in each element right inside it ("secrets", "credentials", "passwords", in
    // any letter case).
    bool holds_secret_entries = false;
};

TagName judge_tag_name(std::string_view name) {
    return {.names_secret = names_secret(name),
            .key_alone = is_key_alone(name),
            .member = NameValueMembers::takes(name),
            .holds_secret_entries = equals_lower(name, "secrets") ||
                                    equals_lower(name, "credentials") ||
                                    equals_lower(name, "passwords")};
}

// Finds the secrets of a text's XML parts, read wherever they stand in it.
class XmlSecrets : public syntax::XmlPartUse {
  public:
    XmlSecrets(std::string_view text, Spans& found) : text_(text), found_(found) {}
    ~XmlSecrets() override { open_room_.room() = std::move(open_); }
    XmlSecrets(const XmlSecrets&) = delete;
    XmlSecrets& operator=(const XmlSecrets&) = delete;

    void start(const XmlStartTag& tag) override {
        settle_lone_key(tag.place.first, tag.name);
        // <setting name="DbPassword"><value>...</value></setting>: where an element under a secret
        // name holds no text before its first child, a `value` child holds its secret.
        bool value_child = false;
        if (!open_.empty()) {
            OpenElement& parent = open_.back();
            parent.holds_elements = true;
            value_child = parent.waits_for_text && parent.secret_text;
            settle_text(parent, std::nullopt);
        }
        const bool attributes_name_secret = read_attributes(tag);
        if (tag.closes_itself) return;
        const TagName judged = tag_names_(tag.name);
        open_.push_back({ValueName(tag.name, judged.names_secret)});
        OpenElement& element = open_.back();
        element.entries_hold_secrets = judged.holds_secret_entries;
        element.value_of_parent = value_child && tag.name == "value";
        // <Jwt><Key>...</Key></Jwt>: a key as its parent and its make say.
        if (judged.key_alone) {
            element.lone_key = true;
        } else if (judged.names_secret || attributes_name_secret) {
            element.secret_text = !stands_for_value(tag);
        } else {
            // <partner><value>ec37...</value></partner>: a key in hex standing whole.
            const std::size_t key = past_white_space(text_, tag.place.second);
            if (const std::size_t size = hex_key_alone_size(tag.name, text_, key); size > 0)
                found_.emplace_back(key, key + size);
        }
        judge_waits(element, judged);
    }

    void text(const XmlText& text) override {
        settle_lone_key(text.place.first, {});
        if (open_.empty() || !open_.back().waits_for_text) return;
        const std::string_view spelled =
            text_.substr(text.content.first, text.content.second - text.content.first);
        settle_text(open_.back(), XmlValue{trim(text.value), spelled, text.content});
    }

    void end(const XmlEndTag& tag) override {
        settle_lone_key(tag.place.first, {});
        OpenElement& element = open_.back();
        settle_text(element, std::nullopt);
        if (element.entry_is_secret && !element.holds_elements)
            found_.push_back(element.entry_secret);
        if (lone_key_ && lone_key_->depth == open_.size()) {
            // Its end tag must follow its text, white space between, for a sibling to be named.
            if (tag.place.first == tag.place.second || text_[tag.place.second - 1] != '>' ||
                !is_blank(lone_key_->text_end, tag.place.first)) {
                found_.push_back(lone_key_->place);
                lone_key_.reset();
            } else {
                lone_key_->depth = 0;
                lone_key_->text_end = tag.place.second;
            }
        }
        if (element.holds_members) members_.pop_back();
        open_.pop_back();
    }

    // Hides a key alone still waiting, at the text's end.
    void finish() { settle_lone_key(text_.size(), {}); }

  private:
    // An element open, and what waits for its text: what its name says is judged once for all it
    // holds.
    struct OpenElement {
        ValueName name;
        Span entry_secret;  // where its secret stands, as an entry of a parent of secrets
        // Its children name or hold each other's value, read into the last of `members_`.
        bool holds_members : 1 = false;
        // Its children are entries of secrets.
        bool entries_hold_secrets : 1 = false;
        bool holds_elements : 1 = false;
        // What its text is read for, where it comes: as a member of its parent, a key alone, a
        // secret under its name (or a `value` element's right inside it), a secret of its parent's
        // name, an entry of a parent of secrets.
        bool waits_for_text : 1 = false;
        bool member : 1 = false;
        bool lone_key : 1 = false;
        bool secret_text : 1 = false;
        bool value_of_parent : 1 = false;
        bool entry : 1 = false;
        bool entry_is_secret : 1 = false;
    };

    // A key alone found, hidden unless the element right after it is a sibling whose value it
    // names ("<key>ApiSecret</key><string>...</string>").
    struct LoneKey {
        Span place;
        std::string_view name;
        std::size_t depth;     // its element's, while it is open; 0 once its end tag is read
        std::size_t text_end;  // where its text ends, then where its end tag does
    };

    bool is_blank(std::size_t from, std::size_t to) const {
        return trim(text_.substr(from, to - from)).empty();
    }

    // Reads a start tag's attributes: the value of a name/value pair among them
    // (`<add key="DbPassword" value="..."/>`), and a `value` attribute under a secret name
    // (`<password value="..."/>`, as .NET's and log4net's configuration write one); gives whether
    // a name/value pair among them names a secret.
    bool read_attributes(const XmlStartTag& tag) {
        if (tag.attributes.empty()) return false;
        NameValueMembers members;
        for (const syntax::XmlAttribute& attribute : tag.attributes) {
            const std::string_view spelled = trim(attribute.spelled);
            // Most values read as spelled: the same view, trimmed once.
            const bool as_spelled = attribute.value.data() == attribute.spelled.data() &&
                                    attribute.value.size() == attribute.spelled.size();
            const XmlValue value{as_spelled ? spelled : trim(attribute.value), spelled,
                                 place_in(text_, spelled)};
            if (members.read(attribute.name, value.value, value.place, value.spelled))
                found_.push_back(members.secret_place());
            if (!equals_lower(attribute.name, "value")) continue;
            if (tag_names_(tag.name).names_secret &&
                is_secret(ValueName(attribute.name), Stands::JudgedSecret, value))
                found_.push_back(value.place);
        }
        return members.name_secret();
    }

    // Whether a tag is a placeholder that stands for a pair's or an address's value, not XML:
    // right after "=" or ":", and no tag after it ("Password=<your-password>;",
    // "postgresql://app:<password>@pg:5432/orders").
    bool stands_for_value(const XmlStartTag& tag) const {
        const auto [open, end] = tag.place;
        return open > 0 && (text_[open - 1] == '=' || text_[open - 1] == ':') &&
               is_placeholder(text_.substr(open, end - open)) &&
               text_.find('<', end) == std::string_view::npos;
    }

    // Sets what the element just opened waits for from its text, besides what its own name says:
    // what its parent's says.
    void judge_waits(OpenElement& element, const TagName& judged) {
        const OpenElement* parent = open_.size() > 1 ? &open_[open_.size() - 2] : nullptr;
        element.member = parent != nullptr && judged.member;
        element.entry = parent != nullptr && parent->entries_hold_secrets;
        element.waits_for_text = element.member || element.entry || element.lone_key ||
                                 element.secret_text || element.value_of_parent;
    }

    // Reads the text an element waited for: its first run, or none where a tag comes first.
    void settle_text(OpenElement& element, const std::optional<XmlValue>& text) {
        if (!element.waits_for_text) return;
        element.waits_for_text = false;
        const XmlValue value = text.value_or(XmlValue{});
        const std::string_view name = element.name.text();
        OpenElement* parent = open_.size() > 1 ? &open_[open_.size() - 2] : nullptr;
        // <property><name>DbPassword</name><value>...</value></property>: the element is one of
        // its parent's members, which may name each other's value.
        if (element.member) {
            if (!parent->holds_members) {
                members_.emplace_back();
                parent->holds_members = true;
            }
            if (members_.back().read(name, value.value, value.place, value.spelled))
                found_.push_back(members_.back().secret_place());
        }
        if (element.entry && is_secret(element.name, Stands::SecretsParent, value)) {
            element.entry_secret = value.place;
            element.entry_is_secret = true;
        }
        // <Jwt><Key>...</Key></Jwt>: a key as its parent and its make say, the parent judged once
        // for all the keys it holds.
        if (element.lone_key) {
            const ValueName none;
            const ValueName& parent_name = parent != nullptr ? parent->name : none;
            if (is_secret(parent_name, Stands::LoneKey, value)) {
                // A key alone still open holds this one: no sibling follows it.
                if (lone_key_) found_.push_back(lone_key_->place);
                lone_key_ = LoneKey{value.place, name, open_.size(), value.place.second};
            }
        }
        if (element.secret_text && is_secret(element.name, Stands::JudgedSecret, value))
            found_.push_back(value.place);
        if (element.value_of_parent && is_secret(parent->name, Stands::JudgedSecret, value))
            found_.push_back(value.place);
    }

    // Settles a key alone whose end tag was read, at the next part, which starts at `at`: a start
    // tag of the name `next`, or none.
    void settle_lone_key(std::size_t at, std::optional<std::string_view> next) {
        if (!lone_key_ || lone_key_->depth != 0) return;
        if (!next || !is_blank(lone_key_->text_end, at) ||
            !are_sibling_names(lone_key_->name, *next))
            found_.push_back(lone_key_->place);
        lone_key_.reset();
    }

    std::string_view text_;
    Spans& found_;
    // The elements open, innermost last, in room the thread lends, taken while the text is read
    // and given back after: a text of many elements never closed grows a long stack at every call.
    ScratchRoom<std::vector<OpenElement>> open_room_;
    std::vector<OpenElement> open_ = std::move(open_room_.room());
    std::vector<NameValueMembers> members_;
    std::optional<LoneKey> lone_key_;
    NameVerdicts<judge_tag_name> tag_names_;
};

}  // namespace

void find_secret_xml(std::string_view text, Spans& found) {
    if (text.find('<') == std::string_view::npos) return;
    XmlSecrets secrets(text, found);
    syntax::read_xml_parts(text, syntax::XmlReading::anywhere, secrets);
    secrets.finish();
}

}  // namespace zolm::features::secret_forms
