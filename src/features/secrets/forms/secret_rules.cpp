#include "features/secrets/forms/secret_rules.hpp"

#include <array>
#include <bit>
#include <iterator>
#include <utility>

#include "base/text.hpp"
#include "features/secrets/forms/blank_parted_pairs.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/command_flags.hpp"
#include "features/secrets/forms/hex_keys.hpp"
#include "features/secrets/forms/lone_keys.hpp"
#include "features/secrets/forms/named_kinds.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/secret_parents.hpp"

namespace zolm::features::secret_forms {

namespace {

constexpr auto bits(std::initializer_list<Stands> places) {
    std::uint16_t all = 0;
    for (const Stands place : places)
        all |= static_cast<std::uint16_t>(place);
    return all;
}

// The shapes: the part of the value a rule takes, a null view for none.

// A key in hex standing whole: `kShortestHexKeyAlone` hex digits or more and nothing else.
std::string_view hex_key(std::string_view value) {
    // Its last digit is looked at first: a long value of hex digits and then words is read once.
    return value.size() >= kShortestHexKeyAlone && is_hex_digit(value.back()) && is_hex_text(value)
               ? value
               : std::string_view();
}

// Wolfram|Alpha's app id standing whole ("DEMO12-3456789ABC": `wolfram_app_id_size`).
std::string_view app_id_key(std::string_view value) {
    return !value.empty() && wolfram_app_id_size(value, 0) == value.size() ? value
                                                                           : std::string_view();
}

// The same, inside the quotes around the value where it has them ("'ec37...'").
std::string_view hex_key_in_quotes(std::string_view value) {
    return hex_key(without_quotes(value));
}
std::string_view app_id_key_in_quotes(std::string_view value) {
    return app_id_key(without_quotes(value));
}

// The name tests.

bool names_secret_test(const ValueName& name) {
    return name.names_secret();
}
bool names_app_id_test(const ValueName& name) {
    return name.names_app_id();
}
bool says_what_key_is_for_test(const ValueName& name) {
    return name.says_what_key_is_for();
}
bool names_secret_flag_test(const ValueName& name) {
    return is_flag_passing_secret(name.text());
}
bool password_directive_test(const ValueName& name) {
    return is_password_directive(name.text());
}

// The make tests.

bool key_make_test(std::string_view value) {
    return has_key_make(trim(value));
}

// The plain exceptions.

// Of the kind the name's last words say ("AUTH_USER = admin").
bool of_named_kind(const ValueName& name, std::string_view value) {
    return is_of_named_kind(name.named_kind(), value);
}
// A name that says its value is an id or a digest ("BuildCommitId", "ContentMd5").
bool under_id_or_digest_name(const ValueName& name, std::string_view /*value*/) {
    return name.names_hex_id();
}
// Blank, a flag, a placeholder, or a plain value under a name that takes plain values
// (`is_value_text_worth_hiding`: "key" alone, "code", a name of a kind).
bool not_worth_hiding(const ValueName& name, std::string_view value) {
    return !is_value_text_worth_hiding(name.text(), value);
}
// Not worth hiding, or public material under any name, as a setting's value is
// (`is_public_material`: `{"SSH_HOST_KEY": "ssh-ed25519 AAAA..."}`).
bool not_worth_hiding_or_public(const ValueName& name, std::string_view value) {
    return not_worth_hiding(name, value) || is_public_material(trim(value));
}
// Under a name that holds no secret though its parent holds secrets ("username", "keyId"), or
// not worth hiding.
bool plain_entry(const ValueName& name, std::string_view value) {
    return is_plain_entry(name.text()) || not_worth_hiding(name, value);
}
// A list's item that holds nothing: empty, or a flag.
bool item_holds_nothing(const ValueName& /*name*/, std::string_view value) {
    return value.empty() || is_flag(value);
}
// A value that holds nothing, trimmed: blank or a flag.
bool holds_nothing(const ValueName& /*name*/, std::string_view value) {
    const std::string_view held = trim(value);
    return held.empty() || is_flag(held);
}
// Blank, a flag or a placeholder ("${JWT_KEY}").
bool blank_flag_or_placeholder(const ValueName& /*name*/, std::string_view value) {
    const std::string_view held = trim(value);
    return held.empty() || is_flag(held) || is_placeholder(held);
}
// A plain value under "key" ("password" as the key a reference picks), or not worth hiding.
bool plain_under_key(const ValueName& /*name*/, std::string_view value) {
    return !is_value_text_worth_hiding("key", value);
}

constexpr std::uint16_t kSetting = bits({Stands::Setting});
constexpr std::uint16_t kStandingWhole = bits({Stands::Own, Stands::List});

constexpr SecretRule kSecretRules[] = {
    {"a setting's value under a secret name", kSetting, nullptr, names_secret_test, nullptr,
     of_named_kind},
    {"a setting's value that is an app id's key, under an app id's name", kSetting,
     app_id_key_in_quotes, names_app_id_test, nullptr, nullptr},
    {"a setting's value that is a key in hex", kSetting, hex_key_in_quotes, nullptr, nullptr,
     under_id_or_digest_name},
    {"a value under a secret name", bits({Stands::Own}), nullptr, names_secret_test, nullptr,
     not_worth_hiding_or_public},
    {"a value after a secret name as a flag", bits({Stands::Flag}), nullptr, names_secret_test,
     nullptr, not_worth_hiding},
    {"a value after a flag that passes a secret", bits({Stands::Flag}), nullptr,
     names_secret_flag_test, nullptr, not_worth_hiding},
    {"a value after a password directive", bits({Stands::FirstWord}), nullptr,
     password_directive_test, nullptr, not_worth_hiding},
    {"a value after a first word that names a secret", bits({Stands::FirstWord}), nullptr,
     names_secret_test, nullptr, not_worth_hiding},
    {"a value under a name judged secret", bits({Stands::JudgedSecret}), nullptr, nullptr, nullptr,
     not_worth_hiding},
    {"an app id's key standing whole, under an app id's name", kStandingWhole, app_id_key,
     names_app_id_test, nullptr, nullptr},
    {"a key in hex standing whole", kStandingWhole, hex_key, nullptr, nullptr,
     under_id_or_digest_name},
    {"an entry of a parent named for secrets", bits({Stands::SecretsParent}), nullptr, nullptr,
     nullptr, plain_entry},
    {"an item of a list below a secret name", bits({Stands::SecretList}), nullptr, nullptr, nullptr,
     item_holds_nothing},
    {"a key under a parent that says what it is for", bits({Stands::LoneKey}), nullptr,
     says_what_key_is_for_test, nullptr, blank_flag_or_placeholder},
    {"a key with the make of one", bits({Stands::LoneKey}), nullptr, nullptr, key_make_test,
     blank_flag_or_placeholder},
    {"a key beside a name, no plain value", bits({Stands::KeyBesideName}), nullptr, nullptr,
     nullptr, plain_under_key},
    {"a value a sibling names with a secret name", bits({Stands::SiblingName}), nullptr,
     names_secret_test, nullptr, holds_nothing},
};

// Whether the rule of the row says a reading of a value is secret under `name`, and then the part
// it takes. The row is a constant: its tests are called as they are, not through pointers.
template <std::size_t row>
bool takes(const ValueName& name, std::string_view value, std::string_view& taken) {
    constexpr const SecretRule& rule = kSecretRules[row];
    taken = value;
    if constexpr (rule.shape != nullptr) {
        if ((taken = rule.shape(value)).data() == nullptr) return false;
    }
    if constexpr (rule.name != nullptr) {
        if (!rule.name(name)) return false;
    }
    if constexpr (rule.make != nullptr) {
        if (!rule.make(taken)) return false;
    }
    if constexpr (rule.plain != nullptr) {
        if (rule.plain(name, taken)) return false;
    }
    return true;
}

// The places an entry may stand, a bit each, and the rows that read each place, in order: an
// entry is held to its place's rows alone.
constexpr std::size_t kPlaces = 11;
static_assert(static_cast<unsigned>(Stands::SiblingName) == 1U << (kPlaces - 1),
              "every place has its rows");
struct RowsOfPlace {
    std::array<std::uint8_t, std::size(kSecretRules)> rows{};
    std::size_t count = 0;
};
constexpr auto kRowsOfPlace = [] {
    std::array<RowsOfPlace, kPlaces> places{};
    for (std::size_t place = 0; place < kPlaces; ++place) {
        for (std::size_t row = 0; row < std::size(kSecretRules); ++row) {
            if ((kSecretRules[row].where & (1U << place)) != 0)
                places[place].rows[places[place].count++] = static_cast<std::uint8_t>(row);
        }
    }
    return places;
}();

const RowsOfPlace& rows_of(Stands where) {
    return kRowsOfPlace[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(where)))];
}

// Whether a value is spelled as it reads: most are handed over as one view.
bool spelled_as_read(const EntryValue& value) {
    return (value.spelled.data() == value.text.data() &&
            value.spelled.size() == value.text.size()) ||
           value.spelled == value.text;
}

// `judge_entry` for the entries that stand at the place, its rows read in order, each row's tests
// called as they are.
template <std::size_t place, std::size_t... k>
EntryVerdict judge_rows(const ValueName& name, const EntryValue& value,
                        std::index_sequence<k...> /*rows*/) {
    const bool two_readings = !spelled_as_read(value);
    EntryVerdict verdict;
    std::string_view taken;
    const auto row_takes = [&]<std::size_t row>() {
        if (!takes<row>(name, value.text, taken) &&
            !(two_readings && takes<row>(name, value.spelled, taken)))
            return false;
        verdict = {&kSecretRules[row], taken};
        return true;
    };
    (row_takes.template operator()<kRowsOfPlace[place].rows[k]>() || ...);
    return verdict;
}
template <std::size_t place>
EntryVerdict judge_at(const ValueName& name, const EntryValue& value) {
    return judge_rows<place>(name, value, std::make_index_sequence<kRowsOfPlace[place].count>());
}

// The judge of each place, by its bit's index.
using Judge = EntryVerdict (*)(const ValueName&, const EntryValue&);
template <std::size_t... place>
constexpr std::array<Judge, kPlaces> judges(std::index_sequence<place...> /*places*/) {
    return {&judge_at<place>...};
}
constexpr auto kJudges = judges(std::make_index_sequence<kPlaces>());

// The sibling rule's row.
const SecretRule& sibling_rule() {
    return kSecretRules[rows_of(Stands::SiblingName).rows[0]];
}

// A sibling's name, its secret-name verdict judged once for each name a thread meets again: the
// same few names stand over a list's members ("Region", "DB_PASSWORD"), as `NameVerdicts` keeps
// them for a reader.
ValueName sibling_name(std::string_view text) {
    thread_local NameVerdicts<names_secret> verdicts;
    return ValueName(text, verdicts(text));
}

}  // namespace

std::span<const SecretRule> secret_rules() {
    return kSecretRules;
}

EntryVerdict judge_entry(const ValueName& name, Stands where, const EntryValue& value) {
    const auto place = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(where)));
    return kJudges[place](name, value);
}

bool sibling_names_secret(const EntryValue& name) {
    const SecretRule& rule = sibling_rule();
    const std::string_view text = trim(name.text);
    if (rule.name(sibling_name(text))) return true;
    if (spelled_as_read(name)) return false;
    const std::string_view spelled = trim(name.spelled);
    return spelled != text && rule.name(sibling_name(spelled));
}

bool sibling_value_holds(const EntryValue& value) {
    const SecretRule& rule = sibling_rule();
    const ValueName none;
    const std::string_view text = trim(value.text);
    if (!rule.plain(none, text)) return true;
    if (spelled_as_read(value)) return false;
    const std::string_view spelled = trim(value.spelled);
    return spelled != text && !rule.plain(none, spelled);
}

}  // namespace zolm::features::secret_forms
