#pragma once
// The name a text or a value stands under, as the readers of a setting's value take it
// (`secret_setting`): the setting's own for its value, a JSON member's for its strings (the
// setting's at the document's root), an INI section's over its lines, an XML element's over its
// children, a YAML key's over the mappings and items below it. A name says what stands under it
// where the text alone does not ("ORACLE_CONN = admin/s3cret@adb_high", "[Jwt]\nKey = ...").

#include <optional>
#include <string_view>

#include "features/secrets/forms/named_kinds.hpp"

namespace zolm::features::secret_forms {

// A name and what the readers ask of it, each question answered once, when first asked, and kept
// while the name is: a name is read once however much stands under it (the strings of one long
// JSON array, "[Jwt]" over many "Key = ..." lines). The name's text must outlive it.
class ValueName {
  public:
    ValueName() = default;
    explicit ValueName(std::string_view name) : name_(name) {}
    // A name whose `names_secret` verdict its reader already keeps (`NameVerdicts`).
    ValueName(std::string_view name, bool names_secret)
        : name_(name), names_secret_(names_secret) {}

    std::string_view text() const { return name_; }
    // Whether it names a secret (`names_secret`).
    bool names_secret() const;
    // Whether it says what a key it holds is for (`says_what_key_is_for`).
    bool says_what_key_is_for() const;
    // Whether it says it holds an id or a digest (`names_hex_id`).
    bool names_hex_id() const;
    // Whether it is an app id's name, under which vendors keep keys (`names_app_id`).
    bool names_app_id() const;
    // What its last words say its value is (`named_kind`: a user's name under "AUTH_USER").
    NamedKind named_kind() const;
    // Whether it says what stands under it is Oracle's (`says_oracle`, or "Tns" as a capitalised
    // word: "ORACLE_CONN", "OracleConnection", "TNS", "AppTnsAlias").
    bool says_oracle() const;
    // Whether it says what stands under it is curl's arguments (`says_curl`, or "Curl" as a
    // capitalised word: "CURL_ARGS", "HealthCurlOptions").
    bool says_curl() const;

  private:
    std::string_view name_;
    mutable std::optional<bool> names_secret_;
    mutable std::optional<bool> says_what_key_is_for_;
    mutable std::optional<bool> names_hex_id_;
    mutable std::optional<bool> names_app_id_;
    mutable std::optional<NamedKind> named_kind_;
    mutable std::optional<bool> says_oracle_;
    mutable std::optional<bool> says_curl_;
};

}  // namespace zolm::features::secret_forms
