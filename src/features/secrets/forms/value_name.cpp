#include "features/secrets/forms/value_name.hpp"

#include "base/text.hpp"
#include "features/secrets/forms/command_flags.hpp"
#include "features/secrets/forms/hex_keys.hpp"
#include "features/secrets/forms/lone_keys.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/oracle.hpp"

namespace zolm::features::secret_forms {

namespace {

// The verdict kept in `verdict`, judged by `judge` the first time it is asked.
template <typename Judge>
bool kept(std::optional<bool>& verdict, Judge judge) {
    if (!verdict) verdict = judge();
    return *verdict;
}

// Whether a capitalised word stands in a name, as a name run together of capitalised words holds
// one ("HealthCurlOptions" holds "Curl"); in small letters, the name does not part its words.
bool holds_capitalised_word(std::string_view name, std::string_view word) {
    return name.find(word) != std::string_view::npos;
}

}  // namespace

bool ValueName::names_secret() const {
    return kept(names_secret_, [&] { return secret_forms::names_secret(name_); });
}

bool ValueName::says_what_key_is_for() const {
    return kept(says_what_key_is_for_, [&] { return secret_forms::says_what_key_is_for(name_); });
}

bool ValueName::names_hex_id() const {
    return kept(names_hex_id_, [&] { return secret_forms::names_hex_id(name_); });
}

bool ValueName::names_app_id() const {
    return kept(names_app_id_,
                [&] { return secret_forms::names_app_id(name_, last_name_word(name_)); });
}

NamedKind ValueName::named_kind() const {
    if (!named_kind_) named_kind_ = secret_forms::named_kind(name_);
    return *named_kind_;
}

bool ValueName::says_oracle() const {
    return kept(says_oracle_, [&] {
        return secret_forms::says_oracle(ascii_lower(name_)) ||
               holds_capitalised_word(name_, "Tns");
    });
}

bool ValueName::says_curl() const {
    return kept(says_curl_, [&] {
        return secret_forms::says_curl(ascii_lower(name_)) || holds_capitalised_word(name_, "Curl");
    });
}

}  // namespace zolm::features::secret_forms
