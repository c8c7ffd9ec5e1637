#pragma once
// Which app settings hold a secret, worked out once when the settings are read
// (`app_setting_checks`) for every view that shows a setting's value: the app settings view masks
// the value, the health checks' fix commands hold a placeholder instead. The same finder says
// where in a text the secrets stand, for every text the program masks them in.

#include <string_view>

#include "base/replace_spans.hpp"
#include "features/secrets/forms/value_name.hpp"

namespace zolm::features {

// The finder's verdicts, in this order; a step decides for the text it claims, and no later step
// makes plain what an earlier one found secret. Linear in the value's length, whatever it holds.
//
// | step | reading                                       | where                 | example                    |
// |------|-----------------------------------------------|-----------------------|----------------------------|
// | 1    | nothing to hide, read by the name and the     | forms/public_values   | "true", "@Microsoft.Key... |
// |      | value: blank, a flag, a reference to a secret |                       | Vault(...)", "ssh-ed25519  |
// |      | kept elsewhere, a value the name says is      |                       | AAAA... ops@host", a       |
// |      | public (a published key, a certificate's      |                       | thumbprint under           |
// |      | thumbprint, a digest under its name), public  |                       | "CertThumbprint"           |
// |      | keys                                          |                       |                            |
// | 2    | secret whole by a rule on the setting's name  | forms/secret_rules    | DbPassword = "hunter2"     |
// |      | and its whole value (`Stands::Setting`)       |                       | "ec37be49..." under        |
// |      |                                               |                       | "PartnerKey"               |
// | 3    | secret: keys in hex in a list that is the     | forms/hex_keys        | "[ec37..., 9f86...]"       |
// |      | whole value                                   |                       |                            |
// | 4    | secret: what a reader claims, its entries     | the readers below,    | "Server=db;Password=x",    |
// |      | (a name over a value) judged by the rules,    | forms/secret_rules    | "ghp_...", kind: Secret,   |
// |      | its grammar's password slots, tokens an       |                       | "[Jwt]\nKey = ..."         |
// |      | issuer marks, values marked secret            |                       |                            |
// | 5    | plain: a reading that only declines to claim  | forms/tokens,         | "OrdersIntegrationV2", a   |
// |      | text no rule above claimed: an identifier as  | forms/names,          | commit in a text,          |
// |      | a name, one-case hex in a text as an id, a    | forms/prose           | "TokenLifetime",           |
// |      | kind word ending a name, a message after an   |                       | "MalformedToken: The ..."  |
// |      | error code                                    |                       |                            |
//
// The rules of steps 2 and 4 on an entry, a name over a value, are one table (`kSecretRules` in
// forms/secret_rules.cpp): where the deciding name stands (the setting's, the value's own, a
// parent's, a sibling's), its name test, the value's shape and make, and its plain exceptions.
// A plain reading never takes away what another reader found: the stretches every reader finds are
// merged. Inside one reader the rule that says secret is asked first: an issuer's mark before the
// make of the text after it, a secret name before a sentence after it, a value's place under its
// name before its make.
//
// The readers of step 4 are `kFormReaders` in secret_setting.cpp, in the order they run, each
// with a header in forms/ that says what it takes and where each secret it finds stands; each
// reads names by the one test of names.hpp and is given the name its text stands under
// (value_name.hpp: the setting's, a JSON string's member's), which may say what the text is. A
// JSON document, strict or lenient (forms/json.hpp, read by syntax/json.hpp), is read first, its
// strings and comments then read as texts, and a string that is itself a JSON document as one
// too. Where a text holds percent escapes, the readers read it as written with the escapes' hex
// digits left out, and again decoded once, and what they find there stands for the escapes it
// was decoded from (percent_encoded.hpp). A secret found as a whole shell reference with a
// default ("${DB_PASSWORD:-x}") is its default alone.

// True for a value to keep hidden: one in which `secret_spans` finds a secret.
bool is_secret_setting(std::string_view name, std::string_view value);

// The stretches of `value` (offsets into it as given) that hold a secret, merged and in order,
// each the secret alone as a server that echoes it would write it again: under a secret name the
// whole value without the white space around it, else what each reader finds. Empty when nothing
// is secret.
Spans secret_spans(std::string_view name, std::string_view value);

// A setting's name read once, for the many values that may stand under it (the elements of an
// array under one JSON member): `secret_spans(value)` gives what secret_spans(name, value) does at
// the cost of reading the value alone, however long the name. The name's text must outlive it.
// It keeps the verdicts on the name as they are first asked, so one is not shared between threads.
class SettingName {
  public:
    explicit SettingName(std::string_view name);
    Spans secret_spans(std::string_view value) const;

  private:
    // The name, the rules' verdicts on it each judged once when first asked (`ValueName`), and
    // its last word, which may say its value is public.
    secret_forms::ValueName name_;
    std::string_view last_word_;
};

}  // namespace zolm::features
