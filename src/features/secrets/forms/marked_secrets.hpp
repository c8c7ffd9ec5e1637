#pragma once
// Values that what stands around them marks secret, under names that say nothing of a secret, as
// the secret rule reads them (`secret_setting`): a Kubernetes secret's entries, an API Management
// named value marked secret, a secret flag's value in the next element of a list, the users'
// passwords of Kafka's JAAS configuration.

#include <optional>
#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// The members of one JSON object, read one at a time, that mark values secret:
// - "kind": "Secret", a Kubernetes secret: every value of its "data" and "stringData" members is
//   a secret (`{"kind": "Secret", "data": {"username": "...", "password": "..."}}`), whatever
//   their names;
// - "secret": true beside a "value" that holds something, an API Management named value
//   (`{"displayName": "backend-key", "value": "...", "secret": true}`): the value is one.
class MarkedMembers {
  public:
    // One member: its name, its value's text (a string's or a number's), whether it is JSON's
    // true, and where its text stands.
    void read(std::string_view member, std::string_view text, bool is_true, Span place);
    // Whether a member of this name holds a Kubernetes secret's entries: "data", "stringData".
    static bool holds_entries(std::string_view member);
    // Whether the object is a Kubernetes secret; known once all its members are read.
    bool kind_secret() const { return kind_secret_; }
    // Where the value of a named value marked secret stands; known once all its members are read.
    std::optional<Span> marked_value_place() const {
        return marked_ && value_ ? std::optional(value_place_) : std::nullopt;
    }

  private:
    bool kind_secret_ = false;
    bool marked_ = false;  // "secret": true
    bool value_ = false;   // a "value" member that holds something
    Span value_place_;
};

// Whether a word is a command line's option under a secret name with no value after "=", as a
// container's "args" list writes one and its value in the next element ("--db-password",
// "-client-secret").
bool is_secret_flag_alone(std::string_view word);

// Finds, in a YAML text:
// - in each document ("---" lines part them) that holds a line "kind: Secret", the value of every
//   entry of its "data:" and "stringData:" mappings (the lines below them, further in), on the
//   entry's line without its quotes or a comment, or on the lines below as YAML writes them there
//   (`value_below`: "tls.key: |\n  ...");
// - the value of a list item that follows an item that is a secret flag alone, at the same column
//   ("- --db-password\n- \"s3cret\""), without its quotes.
// Each line is read twice at most: once to find the documents that are secrets, once to read them.
void find_marked_yaml_secrets(std::string_view text, Spans& found);

// Finds, in Kafka's JAAS configuration, the passwords of the users that a login module's options
// list ("org.apache.kafka.common.security.plain.PlainLoginModule required username=\"admin\"
// password=\"...\" user_admin=\"...\" user_alice=\"...\";"): the text inside the quotes of each
// option named "user_" and a name, from "LoginModule" to the ";" that ends its options. Each
// module's options are read once.
void find_jaas_user_passwords(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
