#include "features/secrets/secret_setting.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/scratch_text.hpp"
#include "base/text.hpp"
#include "features/secrets/forms/addresses.hpp"
#include "features/secrets/forms/announced_credentials.hpp"
#include "features/secrets/forms/armoured_keys.hpp"
#include "features/secrets/forms/blank_parted_pairs.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/command_flags.hpp"
#include "features/secrets/forms/hex_keys.hpp"
#include "features/secrets/forms/json.hpp"
#include "features/secrets/forms/json_pair_values.hpp"
#include "features/secrets/forms/marked_secrets.hpp"
#include "features/secrets/forms/name_value_lists.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/oracle.hpp"
#include "features/secrets/forms/pairs.hpp"
#include "features/secrets/forms/percent_encoded.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/secret_parents.hpp"
#include "features/secrets/forms/secret_rules.hpp"
#include "features/secrets/forms/tokens.hpp"
#include "features/secrets/forms/user_passwords.hpp"
#include "features/secrets/forms/value_name.hpp"
#include "features/secrets/forms/xml.hpp"
#include "features/secrets/syntax/entries.hpp"
#include "features/secrets/syntax/yaml.hpp"

// Every reader reads its text a few times at most, whatever the text holds: a setting's value can
// be megabytes long, and it is read when the settings load, on the UI's behalf.

namespace zolm::features {

namespace {

using namespace secret_forms;

// What the reader of each form reads: a text as it is, in lower case, and the name it stands under
// (the setting's, or a JSON string's member's), which may say what the text is
// ("ORACLE_CONN = admin/s3cret@adb_high").
struct TextUnderName {
    std::string_view text;
    std::string_view lower;
    const ValueName& name;
};

// The longest text read for every form whatever bytes it holds: searching a text as short for
// a form's bytes costs about what reading it for the form does (a JSON document's strings are
// read one by one, most of them a few bytes long).
constexpr std::size_t kLongestTextReadForEveryForm = 64;

// Whether the text may hold a form one of whose bytes stands wherever it does: it holds one of
// them, or it is short. Each byte is searched for alone, as a byte search finds it, since a text
// usually holds the first and then costs one short search.
bool may_hold_form(std::string_view text, std::string_view bytes) {
    return text.size() <= kLongestTextReadForEveryForm ||
           std::ranges::any_of(
               bytes, [text](char byte) { return text.find(byte) != std::string_view::npos; });
}

// Whether a text may hold what a YAML reading of its lines gives a step for: a flow collection's
// "{" or "[", or a key's ":" or a list item's "-" that a blank, a line end or the text's end
// follows ("a: 1", "- a"). A line of anything else is a scalar alone, of which no step is given
// ("Server=tcp:db.contoso.com,1433;" reads as no YAML).
bool may_hold_yaml_steps(std::string_view text) {
    if (text.find('{') != std::string_view::npos || text.find('[') != std::string_view::npos)
        return true;
    for (const char mark : {':', '-'}) {
        for (std::size_t at = text.find(mark); at != std::string_view::npos;
             at = text.find(mark, at + 1)) {
            // A run of them ("::::", "-----BEGIN") is passed at once, eight bytes a step: only
            // its last may be followed by a blank.
            constexpr std::uint64_t kAllEight = 0x8080808080808080;
            while (at + 9 <= text.size() && (bytes_equal_to(text, at + 1, ':') |
                                             bytes_equal_to(text, at + 1, '-')) == kAllEight)
                at += 8;
            while (at + 1 < text.size() && (text[at + 1] == ':' || text[at + 1] == '-'))
                ++at;
            if (at + 1 == text.size() || text[at + 1] == ' ' || text[at + 1] == '\t' ||
                is_line_end(text[at + 1]))
                return true;
        }
    }
    return false;
}

// The longest word of letters and digits alone that holds no form a reader takes, nor a key in hex:
// every form needs a byte besides (a joiner, a blank, a bracket, a "/", a "-") or a run of 19
// characters or more (a token, "SharedAccessSignature" and its credentials, 32 hex digits).
constexpr std::size_t kLongestFormlessWord = 16;

// Whether a text is such a word ("o", "Orders", "1024"), of which only a rule on the name and the
// whole value may find a secret.
bool is_formless_word(std::string_view text) {
    return text.size() <= kLongestFormlessWord && std::ranges::all_of(text, is_letter_or_digit);
}

// Whether each line of a text that holds more than blanks opens a flow collection past its
// blanks, as a JSON document written on one line does (`{"password": "..."}`). Read line by line
// as YAML, each such line is a root of its own, taken whole where it closes on its line and
// skipped where it does not; the readers of YAML's lists and marked values take such a root as a
// value under no key, which tells them nothing.
bool holds_flow_roots_alone(std::string_view text) {
    // A line's end is searched for once its start says it may be such a line.
    LineWalk lines(text);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t at = start;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at < text.size() && !is_line_end(text[at]) && text[at] != '{' && text[at] != '[')
            return false;
        start = next_line_start(text, lines.line_at(start).end);
    }
    return true;
}

// The bytes a blank starts with (`blank_size`): ASCII's blanks, and each Unicode space's first.
constexpr std::string_view kBlankStarts = " \t\v\f\xC2\xE1\xE2\xE3";

// The stretches of a JSON string's text that carry a secret (defined below).
Spans string_secret_spans(std::string_view text, const ValueName& name);

// The shortest text that reserves room for the secrets it may hold before it is read.
constexpr std::size_t kShortestTextReservingRoom = 4096;

// The reader of each form a secret takes in a text; a reader may ask the name the text stands under
// what the text is (`ValueName`). A reader whose form needs a byte of its own skips a text without
// one (`may_hold_form`).
using FormReader = void (*)(const TextUnderName& text, Spans& found);
constexpr FormReader kFormReaders[] = {
    // The credentials a word announces ("Bearer ...", "Splunk <guid>").
    [](const TextUnderName& t, Spans& found) {
        find_announced_credentials(t.text, t.lower, found);
    },
    // Private keys in armour.
    [](const TextUnderName& t, Spans& found) { find_private_key_armour(t.lower, found); },
    // Addresses: user information, token paths, webhooks' and capabilities' keys.
    [](const TextUnderName& t, Spans& found) { find_address_secrets(t.text, found); },
    // Long tokens and the tokens issuers mark; pairs, with a YAML value below its name. A public
    // key's or a certificate's armour, whole, carries no pair and no token.
    [](const TextUnderName& t, Spans& found) {
        if (is_public_armour(t.lower)) return;
        find_long_token(t.text, found);
        find_secret_pairs(t.text, found);
    },
    // XML elements and attributes, siblings that name each other's value among them, the entries
    // of an element named for secrets.
    [](const TextUnderName& t, Spans& found) { find_secret_xml(t.text, found); },
    // YAML's lines, read once for: a value that a sibling names in a list, the entries below a
    // secret name, keys in hex in a list, a Kubernetes secret's entries, a secret flag's value in
    // a list. Its mappings need a ":" and its lists a "-", and a step needs more
    // (`may_hold_yaml_steps`); lines of flow collections alone hold none of these
    // (`holds_flow_roots_alone`).
    [](const TextUnderName& t, Spans& found) {
        if (!may_hold_form(t.text, ":-") || !may_hold_yaml_steps(t.text) ||
            holds_flow_roots_alone(t.text)) {
            return;
        }
        YamlListSecrets lists(t.text, t.name, found);
        YamlMarkedSecrets marked(t.text, found);
        syntax::for_each_yaml_line_step(t.text, [&](const syntax::YamlStep& step) {
            lists.read(step);
            marked.read(step);
        });
        marked.end_document();
    },
    // Lines of a name and a value parted by blanks, netrc's among them.
    [](const TextUnderName& t, Spans& found) {
        if (may_hold_form(t.text, kBlankStarts)) find_blank_parted_pairs(t.text, found);
    },
    // A command line's flags, written out or as a list of words, curl's credential options among
    // them: a flag and a secret flag alone in a list both start with "-".
    [](const TextUnderName& t, Spans& found) {
        if (!may_hold_form(t.text, "-")) return;
        find_secret_command_flags(t.text, t.lower, t.name, found);
        find_secret_flag_lists(t.text, found);
    },
    // Oracle's connect strings, a net service name where the text or its name says Oracle.
    [](const TextUnderName& t, Spans& found) {
        find_oracle_passwords(t.text, t.lower, t.name, found);
    },
    // A user and a password before "@" with no scheme, Go's MySQL DSN among them.
    [](const TextUnderName& t, Spans& found) { find_user_passwords(t.text, found); },
    // Values that what stands around them marks secret: a Bicep parameter marked secure, a
    // Terraform variable marked sensitive, Kafka's JAAS users.
    [](const TextUnderName& t, Spans& found) {
        find_bicep_secure_parameters(t.text, found);
        find_terraform_sensitive_defaults(t.text, found);
    },
    [](const TextUnderName& t, Spans& found) { find_jaas_user_passwords(t.text, found); },
    // The entries of an INI section named for secrets.
    [](const TextUnderName& t, Spans& found) { find_secret_ini_sections(t.text, t.lower, found); },
    // A JSON document as a pair's value, read as a setting's value that is one: a dump's
    // "SETTINGS=[{\"name\": \"DB_PASSWORD\", ...}]".
    [](const TextUnderName& t, Spans& found) {
        find_pair_json_values(t.text, string_secret_spans, found);
    },
};

// Finds the stretches of a text under a name that carry a secret by what they are made of, each
// form read by its own reader.
void find_form_secrets(std::string_view text, const ValueName& name, Spans& found) {
    ScratchText lower;
    ascii_lower_into(text, lower.text());
    for (const FormReader read : kFormReaders)
        read({text, lower.text(), name}, found);
}

// The stretches of a text under a name that carry a secret, merged: what the readers find in it as
// written; where it holds percent escapes, in it as written with the escapes' hex digits left out,
// and in it decoded once, each stretch mapped back onto the escapes it came from, under the same
// name each time.
Spans text_secret_spans(std::string_view text, const ValueName& name) {
    Spans found;
    // In a long text, room for a secret every 8 bytes, reserved but touched only as it is filled: a
    // list that grows as it is filled is copied into new room each time, whose pages the system
    // maps in again at each call (a text of many short secrets took twice as long). A short one (a
    // JSON document's strings) reserves nothing.
    if (text.size() >= kShortestTextReservingRoom) found.reserve(text.size() / 8);
    const PercentDecoded decoded(text);
    if (!decoded.holds_escapes()) {
        find_form_secrets(text, name, found);
        return merged_spans(std::move(found));
    }
    find_form_secrets(decoded.without_escapes(), name, found);
    Spans in_decoded;
    find_form_secrets(decoded.text(), name, in_decoded);
    for (const Span& span : in_decoded)
        found.push_back(decoded.written(span));
    return merged_spans(std::move(found));
}

// The stretches of a JSON string's text under its member's name that carry a secret: what the
// readers find in it as a text and, where the whole string is a JSON document, what reading it as
// one finds, as a setting's value is read (a settings dump that keeps each value as a string:
// `{"Params": "[{\"ParameterKey\": \"DbPassword\", \"ParameterValue\": \"...\"}]"}`). A
// document inside a string needs its quotes escaped once more at each depth, so the depths a text
// can hold grow as its length's logarithm.
Spans string_secret_spans(std::string_view text, const ValueName& name) {
    // A formless word, as most of a document's strings are, holds nothing a reader takes and is no
    // document.
    if (is_formless_word(text)) return {};
    // Public keys, certificates and SSH's keys and fingerprints are public under any name, in a
    // string as in a setting.
    if (is_public_material(trim(text))) return {};
    Spans found = text_secret_spans(text, name);
    const std::string_view document = syntax::without_byte_order_mark(trim(text));
    Spans in_document;
    if (!find_secret_json(name, document, string_secret_spans, in_document)) return found;
    const auto from = static_cast<std::size_t>(document.data() - text.data());
    for (const auto& [start, end] : in_document)
        found.emplace_back(from + start, from + end);
    return merged_spans(std::move(found));
}

// A secret found as a whole shell reference with a default is its default alone
// ("${DB_PASSWORD:-x}" hides "x"): the reference shows the value is filled in where it runs, and
// the default is what stands where the variable is not set. A reader that leaves braces out of a
// value (ODBC's "{p;w}") finds the reference's text inside its "${" and "}", and the reference is
// read with them.
Spans with_shell_defaults_alone(std::string_view value, Spans spans) {
    for (auto& [from, to] : spans) {
        const bool in_braces =
            from >= 2 && to < value.size() && value.substr(from - 2, 2) == "${" && value[to] == '}';
        if (value[from] != '$' && !in_braces) continue;
        const std::size_t start = in_braces ? from - 2 : from;
        const std::size_t end = in_braces ? to + 1 : to;
        if (const auto place = shell_default_place(value.substr(start, end - start))) {
            to = start + place->second;
            from = start + place->first;
        }
    }
    std::erase_if(spans, [](const Span& span) { return span.first == span.second; });
    return spans;
}

}  // namespace

SettingName::SettingName(std::string_view name) : name_(name), last_word_(last_name_word(name)) {}

Spans SettingName::secret_spans(std::string_view value) const {
    const std::string_view trimmed = trim(value);
    if (trimmed.empty() || is_flag(trimmed)) return {};
    // A public value holds no secret. Of a formless word only the rule below may find one, so it
    // is asked first, and whether the word is public only where it does.
    const bool word = is_formless_word(trimmed);
    const auto is_public = [&] { return is_public_value(name_.text(), last_word_, trimmed); };
    if (!word && is_public()) return {};
    const auto offset = static_cast<std::size_t>(trimmed.data() - value.data());
    // Secret whole by a rule on the setting's name and its whole value (secret_rules.hpp).
    if (const EntryVerdict verdict = judge_entry(name_, Stands::Setting, trimmed)) {
        if (word && is_public()) return {};
        const auto from = offset + static_cast<std::size_t>(verdict.secret.data() - trimmed.data());
        return with_shell_defaults_alone(value, {{from, from + verdict.secret.size()}});
    }
    if (word) return {};
    // A byte-order mark before a JSON document is no part of it.
    const std::string_view document = syntax::without_byte_order_mark(trimmed);
    Spans found;
    std::size_t from_value = offset;  // where what was read stands in the value
    if (find_secret_json(name_, document, string_secret_spans, found)) {
        from_value += static_cast<std::size_t>(document.data() - trimmed.data());
    } else {
        found = text_secret_spans(trimmed, name_);
    }
    for (auto& [from, to] : found) {
        from += from_value;
        to += from_value;
    }
    // A list of keys in hex that is the whole value ("[ec37..., 9f86...]", "ec37...,9f86...").
    if (Spans keys; find_hex_keys_alone(name_, trimmed, 0, keys) == trimmed.size()) {
        for (const auto& [from, to] : keys)
            found.emplace_back(offset + from, offset + to);
    }
    return with_shell_defaults_alone(value, merged_spans(std::move(found)));
}

Spans secret_spans(std::string_view name, std::string_view value) {
    return SettingName(name).secret_spans(value);
}

bool is_secret_setting(std::string_view name, std::string_view value) {
    return !secret_spans(name, value).empty();
}

}  // namespace zolm::features
