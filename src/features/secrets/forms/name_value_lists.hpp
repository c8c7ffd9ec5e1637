#pragma once
// Lists of names and values inside a setting's value, as the secret rule reads them
// (`secret_setting`): a list of objects, mappings or elements, each with a member that names a
// setting and one that holds its value, as a container's environment or an app's configuration
// file writes them (`[{"name": "DB_PASSWORD", "value": "..."}]`, `- name: DB_PASSWORD\n  value:
// ...`, `<add key="DbPassword" value="..."/>`).

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/replace_spans.hpp"
#include "features/secrets/forms/lone_keys.hpp"
#include "features/secrets/forms/marked_secrets.hpp"
#include "features/secrets/forms/value_name.hpp"
#include "features/secrets/syntax/yaml.hpp"

namespace zolm::features::secret_forms {

// The members of one object, mapping or element, read one at a time: whether they hold a value
// that a sibling names with a secret name, one rule for every syntax
// (`[{"name": "DB_PASSWORD", "value": "..."}]`). Which two members name and hold a value is one
// table of their names in any letter case (name_value_lists.cpp: "name" and "value",
// "ParameterKey" and "ParameterValue", a property list's "key" and "string"...). The value is a
// secret by the rules' sibling rule (secret_rules.hpp, `Stands::SiblingName`: a secret name over a
// value that holds something, not blank, not a flag); the name stays shown. Once a pair is read, the next name or value starts
// another, as a property list's entries follow each other. A member named "secureValue" holds a
// secret whatever the name, as a container app's environment keeps one.
class NameValueMembers {
  public:
    // One member: its name, its value's text and where that text stands. True when it makes the
    // members hold a secret: the value of a pair under a secret name, or a "secureValue" that
    // holds something; the secret's value stands at `secret_place()`.
    bool read(std::string_view member, std::string_view text, Span place);
    // The same, for a member whose text is decoded from its spelling (XML's references): it names
    // a secret, or holds something, where it does read either way.
    bool read(std::string_view member, std::string_view text, Span place, std::string_view spelled);
    // Whether `read` takes a member of this name into account: one that names a sibling's value
    // or holds one, or "secureValue".
    static bool takes(std::string_view member);
    Span secret_place() const { return secret_place_; }
    // Whether a member that names a sibling's value gave a secret name.
    bool name_secret() const { return secret_name_; }
    // Where the value of a member named "key" that is a key stands, where no value member stands
    // beside it: the key of a setting kept as an object or a mapping (`{"Jwt": {"Key":
    // "...", "Issuer": "..."}}`), as `is_key_under_lone_key` judges it under `parent`, the name of
    // what holds the members; not the name of a setting in a list (`{"key": "region", "value":
    // "westeurope"}`) nor a plain value (`{"ticket": {"key": "OPS-1234"}}`, a selector's "- key:
    // app"). Beside a member named "name", only a value that is no plain one: a plain value there
    // names which key of a thing that member names, as Kubernetes takes a value from one
    // (`secretKeyRef: {name: db, key: password}`, `Stands::KeyBesideName`). Known once all the members are read; none
    // before, nor where none such stands.
    std::optional<Span> lone_key_place(const ValueName& parent) const;

  private:
    bool secret_name_ = false;
    bool name_seen_ = false;       // a member named "name" stands among them
    bool key_ = false;             // a member named "key" stands among them
    std::string key_text_;         // its value's text
    Span key_place_;               // where its value stands
    std::string_view name_word_;   // the table's spelling of the pair's name member read last
    std::string_view value_word_;  // and of its value member
    bool value_seen_ = false;      // a value member stands among them
    bool value_ = false;
    Span value_place_;
    Span secret_place_;
};

// Whether a member of the name `name` names the value of a sibling of the name `value`, in any
// letter case (`NameValueMembers`): "key" and "string" in a property list.
bool are_sibling_names(std::string_view name, std::string_view value);

// Reads the steps of a YAML text read line by line (`for_each_yaml_line_step`), one at a time,
// and finds the value of each mapping of such a pair: a key that names a value ("name: ...", "ParameterKey: ...") and the key of its value
// ("value: ...", "ParameterValue: ...") in the same mapping, in either order, or a key
// "secureValue: ..." in one, a list's item or not ("env:\n  - name: DB_PASSWORD\n    value:
// s3cret"); the value of a "key: ..." in a mapping without a "value: ..."
// (`NameValueMembers::lone_key_place`: "Jwt:\n  Key: ...\n  Issuer: ..."); the value a mapping's
// other members mark secret (`MarkedMembers`: "value: ...\n  secret: true"); and the entries of a
// mapping or a list below a secret name (`names_secret`), its own values:
// - a mapping's entries right below it, as the rules judge an entry of a parent named for secrets
//   (secret_rules.hpp, `Stands::SecretsParent`: "apiKeys:\n  primary: ...",
//   "credentials:\n  username: app\n  pin: ...");
// - the value of a name/value mapping in a list right below it, whatever the name ("secrets:\n  -
//   name: partner\n    value: ...");
// - a list's items that are neither mappings nor lists ("passwords:\n  - ...\n  - ..."), but below
//   "secrets" itself, where they name the secrets a container is given ("secrets:\n  -
//   db_password").
// Under any other name, a list's item whose first line is a key in hex standing whole
// (secret_rules.hpp, `Stands::List`), under the name of the list, the setting's (`name`) for a list at the top
// ("partners:\n  - ec37...\n  - 9f86..."; not under "commits:").
// Nothing deeper: a Compose file's "secrets:\n  db:\n    file: ./db.txt" holds no value. Keys are
// read where they are a name's characters (`name_run_end`, "hasło" too). A value is its scalar's
// spelling: the text inside its quotes, escapes as written ("Pa55\\\"w0rd"), without a comment,
// anchor or tag; a block scalar's lines; a flow collection's text whole ("[a, b]"). One on the
// lines below its key is read for "value", "secureValue" and a secret name's entries alone. A line
// that ends the structure (prose, "---", a key less far in than any mapping) leaves the keys above
// it standing for the lines after it: a root at the column of a mapping open before goes on with
// it, one further in stands under its last key ("name: DB_PASSWORD\nSee the wiki.\nvalue: ...").
// Each line is read once, and each key's name judged once for all that stands below it.
class YamlListSecrets {
  public:
    // `name` is the setting's: a list at the top stands under it.
    YamlListSecrets(std::string_view text, const ValueName& name, Spans& found);
    // It points into its own mappings and lists open: it stays where it is made.
    YamlListSecrets(const YamlListSecrets&) = delete;
    YamlListSecrets& operator=(const YamlListSecrets&) = delete;
    // A key, and a node that holds nothing, are most of the steps: they are read where the step
    // is handed on, the others apart. The mappings open before a root are those its last closing
    // left: a step but an end lets them go.
    void read(const syntax::YamlStep& step) {
        if (flow_depth_ == 0 && step.meets == syntax::YamlMeets::key) {
            closed_count_ = open_count_;
            read_key(step);
        } else if (flow_depth_ == 0 && step.meets == syntax::YamlMeets::nothing) {
            closed_count_ = open_count_;
            if (open_count_ > 0 && !innermost_->list) read_member({}, std::nullopt);
        } else {
            read_other(step);
        }
    }

  private:
    // A mapping or a list open in a YAML text read line by line (`for_each_yaml_line_step`).
    struct Open {
        bool list = false;
        long column = 0;
        // A mapping that is a list's item ("- name: ...").
        bool item = false;
        // It stands right below a secret name: a mapping's entries are secrets, or in a list item,
        // its value; a list's items are, but below "secrets" itself, whose list names them.
        bool marked = false;
        bool names_secrets = false;  // a list below "secrets"
        // The name it stands under, judged once for all it holds: the key above it (a list's items'
        // too); the setting's for a list at the top, none for a mapping there.
        const ValueName* under = nullptr;
        // A mapping's members so far, and its key being read: its name where the rules read it (a
        // name, `name_run_end`), where its line ends, and the name judged once for what stands
        // below it.
        NameValueMembers members;
        MarkedMembers marked_members;
        std::string_view member;
        std::size_t key_line_end = 0;
        ValueName key;
        // Whether the key's value stands on the lines below it, but for a block scalar's: what
        // stands further in below is the key's.
        bool key_over_lines = false;
    };

    // The steps but a key and a nothing out of a flow collection.
    void read_other(const syntax::YamlStep& step);
    void open(bool list, long column);
    Open& next_place();
    void push(Open& opened);
    Open& innermost() { return *innermost_; }
    void close();
    const Open* mapping_read_before();
    bool resumes_mapping_read(long column);
    void read_key(const syntax::YamlStep& step);
    void read_value(Span place, syntax::ValueForm form, std::size_t line_end);
    void read_member(Span place, std::optional<syntax::ValueForm> form);
    void judge_member(Open& mapping, Span place, std::optional<syntax::ValueForm> form);

    std::string_view text_;
    const ValueName& name_;
    const ValueName none_;
    Spans& found_;
    // The mappings and lists open, outermost first: the first `open_count_`; after them, up to
    // `closed_count_`, those closed since the last step that closed nothing, kept until the next
    // (the root's closing hands them all to `before_`), and past those, places to reuse. A deque
    // keeps each where it is, as those below it point at its key.
    std::deque<Open> open_;
    std::size_t open_count_ = 0;
    std::size_t closed_count_ = 0;
    // The last of those open, asked for at each step: none where none is.
    Open* innermost_ = nullptr;
    // Those open before the root open now, outermost first: the first `before_count_`, of which
    // the first `kept_before_` stand above it; past those, places to reuse.
    std::deque<Open> before_;
    std::size_t before_count_ = 0;
    std::size_t kept_before_ = 0;
    long column_ = 0;  // the column of the root open last
    // How deep in a flow collection the reading stands, and where the outermost one opened.
    std::size_t flow_depth_ = 0;
    std::size_t flow_start_ = 0;
};

}  // namespace zolm::features::secret_forms
