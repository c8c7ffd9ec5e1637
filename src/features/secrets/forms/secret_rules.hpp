#pragma once
// The rules that make a value under a name secret, in one table (`kSecretRules` in
// secret_rules.cpp), as the issuers' marks are one table (token_marks.hpp): every reader that
// meets an entry, a name over a value, asks `judge_entry`, whatever its syntax ("DbPassword =
// ...", {"DbPassword": "..."}, "<DbPassword>...</DbPassword>", "--db-password ...").

#include <cstdint>
#include <span>
#include <string_view>

#include "features/secrets/forms/value_name.hpp"

namespace zolm::features::secret_forms {

// Where the name that decides an entry stands relative to its value, as the reader that met the
// entry says: a bit each, a rule reading one or more of them.
enum class Stands : std::uint16_t {
    // The setting's own name over its whole value.
    Setting = 1 << 0,
    // The value's own name inside a value: a JSON member's, a pair's, a YAML key's.
    Own = 1 << 1,
    // A command line's flag before its value ("--db-password s3cret").
    Flag = 1 << 2,
    // A line's first word over the word after it, where the first word names a secret or is a
    // password directive ("requirepass s3cret").
    FirstWord = 1 << 3,
    // The name of a list over each of its elements (`{"partners": ["ec37...", "9f86..."]}`).
    List = 1 << 4,
    // A name its reader judged secret once for all it holds: an XML element's named so, or given
    // one by its "name" attribute; a parameter a service takes its key in ("?code=...").
    JudgedSecret = 1 << 5,
    // A parent named for secrets, over an entry of its own name ("[secrets]\npartner = ...",
    // "<secrets><partner>...", a mapping below a secret YAML key).
    SecretsParent = 1 << 6,
    // A list below a secret name, over each item that is neither a mapping nor a list
    // ("passwords:\n  - ...").
    SecretList = 1 << 7,
    // "key" alone, its parent's name given ("[Jwt]\nKey = ...", `{"Jwt": {"Key": "..."}}`).
    LoneKey = 1 << 8,
    // "key" beside a sibling named "name", which says which key of a thing it picks
    // (`secretKeyRef: {name: db, key: password}`).
    KeyBesideName = 1 << 9,
    // A sibling that names the value (`{"name": "DB_PASSWORD", "value": "..."}`), the name it
    // gives given.
    SiblingName = 1 << 10,
};

// A value as its reader hands it over: its text as a program reads it (escapes and references
// decoded), and as it is spelled in the text it stands in. A secret reading of either wins: a
// plain reading of one never overrides a secret reading of the other.
struct EntryValue {
    EntryValue(std::string_view value) : text(value), spelled(value) {}  // NOLINT: one spelling
    EntryValue(std::string_view decoded, std::string_view as_spelled)
        : text(decoded), spelled(as_spelled) {}
    std::string_view text;
    std::string_view spelled;
};

// One rule: a value is secret by it where the entry stands as `where` says, the value has its
// shape, the name passes its name test, the value passes its make test, and no plain exception of
// the rule holds. A test that is none passes.
struct SecretRule {
    // What it says, in a short phrase.
    std::string_view says;
    // Where the deciding name stands: `Stands` bits.
    std::uint16_t where;
    // The part of the value that the rule's shape takes ("ec37..." inside its quotes); a null
    // view where the value has none. No shape takes the value whole.
    std::string_view (*shape)(std::string_view value);
    bool (*name)(const ValueName& name);
    bool (*make)(std::string_view value);
    // Whether the value, of the shape, is plain under the name all the same.
    bool (*plain)(const ValueName& name, std::string_view value);
};

// The rules, in the order they are asked.
std::span<const SecretRule> secret_rules();

// The verdict on an entry: the rule that says it is secret, and the part of the value it takes
// (of `EntryValue::text` or of `EntryValue::spelled`, whichever reading said so); none where no
// rule does.
struct EntryVerdict {
    const SecretRule* rule = nullptr;
    std::string_view secret;
    explicit operator bool() const { return rule != nullptr; }
};

// Judges an entry by the rules that read where it stands, in order: the first that says secret
// decides; a plain exception belongs to its row only. `name` keeps its verdicts, so a name over
// many values is read once (`ValueName`).
EntryVerdict judge_entry(const ValueName& name, Stands where, const EntryValue& value);

// The two halves of the sibling rule (`Stands::SiblingName`), for readers that meet a sibling's
// name and the value it names apart, in either order (name_value_lists.hpp): whether the name a
// sibling gives is one the rule reads, and whether the value is one it takes.
bool sibling_names_secret(const EntryValue& name);
bool sibling_value_holds(const EntryValue& value);

}  // namespace zolm::features::secret_forms
