#include "features/common/secret_setting.hpp"

#include <string>

#include "base/text.hpp"
#include "features/common/secret_forms/addresses.hpp"
#include "features/common/secret_forms/armoured_keys.hpp"
#include "features/common/secret_forms/chars.hpp"
#include "features/common/secret_forms/command_flags.hpp"
#include "features/common/secret_forms/json.hpp"
#include "features/common/secret_forms/name_value_lists.hpp"
#include "features/common/secret_forms/names.hpp"
#include "features/common/secret_forms/oracle.hpp"
#include "features/common/secret_forms/pairs.hpp"
#include "features/common/secret_forms/public_values.hpp"
#include "features/common/secret_forms/tokens.hpp"
#include "features/common/secret_forms/xml.hpp"

// Every reader reads its text a few times at most, whatever the text holds: a setting's value can
// be megabytes long, and it is read when the settings load, on the UI's behalf.

namespace zolm::features {

namespace {

using namespace secret_forms;

// A text that carries a secret by what it is made of, each form read by its own reader.
bool has_secret_text(std::string_view text) {
    const std::string lower = ascii_lower(text);
    return has_announced_credential(lower) || has_private_key_armour(lower) ||
           is_long_token(text) || has_address_secret(text) ||
           (!is_public_armour(lower) && has_secret_pair(text)) || has_secret_xml(text) ||
           has_secret_yaml_list(text) || has_secret_command_flag(text) || has_oracle_password(text);
}

}  // namespace

bool is_secret_setting(std::string_view name, std::string_view value) {
    const std::string_view trimmed = trim(value);
    if (trimmed.empty() || is_flag(trimmed) || is_public_value(name, trimmed)) return false;
    if (has_secret_name(name) && !names_kind_of_value(name)) return true;
    return is_json_document(trimmed) ? has_secret_json(trimmed, has_secret_text)
                                     : has_secret_text(trimmed);
}

}  // namespace zolm::features
