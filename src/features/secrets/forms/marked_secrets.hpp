#pragma once
// Values that what stands around them marks secret, under names that say nothing of a secret, as
// the secret rule reads them (`secret_setting`): a Kubernetes secret's entries, an API Management
// named value or a pipeline's variable marked secret, a secret flag's value in the next element of
// a list, a Bicep parameter marked secure and a Terraform variable marked sensitive, the users'
// passwords of Kafka's JAAS configuration.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/replace_spans.hpp"
#include "features/secrets/syntax/yaml.hpp"

namespace zolm::features::secret_forms {

// The members of one JSON object or YAML mapping, read one at a time, that mark values secret:
// - "kind": "Secret", a Kubernetes secret: every value of its "data" and "stringData" members is
//   a secret (`{"kind": "Secret", "data": {"username": "...", "password": "..."}}`), whatever
//   their names;
// - "secret": true or "isSecret": true beside a "value" that holds something, an API Management
//   named value (`{"displayName": "backend-key", "value": "...", "secret": true}`, in YAML
//   "secret: true") or an Azure DevOps variable ("- name: partner\n  value: ...\n  isSecret:
//   true"): the value is one;
// - "type": "securestring" or "secureObject" beside a "defaultValue" that holds something, an ARM
//   template's parameter: the default value is one, whole;
// - "type": "Raw" beside a "value", in the object under "authentication" of a Logic App's HTTP
//   action (`{"type": "Raw", "value": "SharedKey account:..."}`): the value is one, whole.
// A default value or a Logic App's value that is its template's expression holds none: it says where
// the value comes from (`is_arm_expression`, `is_logic_app_expression`).
class MarkedMembers {
  public:
    MarkedMembers() = default;
    // `parent` is the name of the member the object stands under.
    explicit MarkedMembers(std::string_view parent);
    // One member: its name, its value's text (a string's or a number's), whether it is true,
    // whether it holds something (not blank, not a flag; an object or a list that holds something)
    // and where its value stands.
    void read(std::string_view member, std::string_view text, bool is_true, bool holds, Span place);
    // The members `read` takes into account, in lower case.
    static constexpr std::string_view kTaken[] = {"kind", "secret", "issecret",
                                                  "type", "value",  "defaultvalue"};
    // Whether `read` takes a member of this name into account (`kTaken`), in any letter case.
    static bool takes(std::string_view member);
    // Whether a member of this name holds a Kubernetes secret's entries: "data", "stringData".
    static bool holds_entries(std::string_view member);
    // Whether the object is a Kubernetes secret; known once all its members are read.
    bool kind_secret() const { return kind_secret_; }
    // Where the value that the other members mark secret stands; known once all the members are
    // read.
    std::optional<Span> marked_value_place() const;

  private:
    bool under_authentication_ = false;
    bool kind_secret_ = false;
    bool marked_ = false;                // "secret": true, "isSecret": true
    bool secure_type_ = false;           // "type": "securestring", "secureObject"
    bool raw_type_ = false;              // "type": "Raw"
    std::optional<Span> value_;          // where a "value" that holds something stands
    bool value_expression_ = false;      // it is a Logic App's expression
    std::optional<Span> default_value_;  // where a "defaultValue" that holds something stands
};

// Whether a value is an ARM template's expression, worked out when the template is deployed: in
// brackets ("[parameters('key')]", "[newGuid()]"; "[[" starts a text).
bool is_arm_expression(std::string_view value);

// Whether a value is a Logic App's expression, worked out when the workflow runs: after "@"
// ("@parameters('key')", "@{body('x')}"; "@@" starts a text).
bool is_logic_app_expression(std::string_view value);

// Reads the steps of a YAML text read line by line (`for_each_yaml_line_step`), one at a time,
// and finds:
// - in each document (a "---" or "..." line ends one) that holds a key "kind" at its line's start
//   whose value is "Secret", every value below its "data:" and "stringData:" mappings, at any
//   depth: a scalar's spelling (inside its quotes, without a comment: "tls.key: |\n  ..."), a flow
//   collection's text whole; a root further in than "data:" after a line that ends the structure
//   holds more of them;
// - the value of a block list's item that follows an item that is a secret flag alone
//   (`is_secret_flag_alone`), each in quotes or not ("- --db-password\n- \"s3cret\"",
//   "- \"--db-password\"\n- \"s3cret\""), inside its quotes.
// Each line is read once.
class YamlMarkedSecrets {
  public:
    YamlMarkedSecrets(std::string_view text, Spans& found);
    // A key, and a node that holds nothing, are most of the steps: they are read where the step
    // is handed on, the others apart.
    void read(const syntax::YamlStep& step) {
        if (flow_depth_ == 0 && step.meets == syntax::YamlMeets::key) {
            if (step.column >= 0 && step.column <= entries_column_) entries_column_ = -1;
            key_ = step.spelled;
            key_column_ = step.column;
            key_line_end_ = step.line_end;
        } else if (flow_depth_ == 0 && step.meets == syntax::YamlMeets::nothing) {
            flag_before_ = false;
            key_ = {};
        } else {
            read_other(step);
        }
    }
    // Finds the entries of the document read last, where it is a Kubernetes secret: called once
    // the text is read too.
    void end_document();

  private:
    struct Open {
        bool list = false;
        // It stands in a "data" or "stringData" mapping: its keys' values are the entries.
        bool entries = false;
    };

    // The steps but a key and a nothing out of a flow collection.
    void read_other(const syntax::YamlStep& step);
    bool in_entries() const;
    bool in_mapping() const;
    bool key_holds_entries() const;
    void read_scalar(Span place, bool block);

    std::string_view text_;
    Spans& found_;
    std::vector<Open> open_;
    // The key read last and where it stands, until its value is read.
    std::string_view key_;
    long key_column_ = 0;
    std::size_t key_line_end_ = 0;
    bool kind_secret_ = false;  // the document says "kind: Secret"
    Spans entries_;             // its entries' values so far
    // The column of the "data:" key whose entries are read, -1 before one and after a key as far
    // out as it: a root further in after a line that ends the structure holds more of them
    // ("data:\n  a: ...\n  rotated in May\n  b: ...").
    long entries_column_ = -1;
    bool flag_before_ = false;  // the step before was a list's item that is a secret flag alone
    // How deep in a flow collection the reading stands, and where the outermost one opened.
    std::size_t flow_depth_ = 0;
    std::size_t flow_start_ = 0;
};

// Finds the default value of each Bicep parameter marked secure: "@secure()", then, past the other
// decorators and comments on the lines after it, one a line, "param <name> <type> = '...'"
// ("@secure()\n@description('Partner key')\nparam partner string = '...'"): the text inside the
// quotes, where it holds something and is no placeholder. Each decorator's line is read once.
void find_bicep_secure_parameters(std::string_view text, Spans& found);

// Finds the default value of each Terraform variable marked sensitive: a block `variable "<name>"
// {` that holds "sensitive = true" and `default = "..."` in either order, each at the block's own
// level: the text inside the default's quotes, where it holds something and is no placeholder.
// Each block is read once, its strings and comments skipped.
void find_terraform_sensitive_defaults(std::string_view text, Spans& found);

// Finds, in Kafka's JAAS configuration, the passwords of the users that a login module's options
// list ("org.apache.kafka.common.security.plain.PlainLoginModule required username=\"admin\"
// password=\"...\" user_admin=\"...\" user_alice=\"...\";"): the text inside the quotes of each
// option named "user_" and a name, from "LoginModule" to the ";" that ends its options. Each
// module's options are read once.
void find_jaas_user_passwords(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
