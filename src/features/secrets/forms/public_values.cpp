#include "features/secrets/forms/public_values.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "base/scratch_text.hpp"
#include "base/text.hpp"
#include "features/secrets/forms/armoured_keys.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/prose.hpp"
#include "features/secrets/forms/ssh_public_keys.hpp"
#include "features/secrets/forms/token_marks.hpp"

namespace zolm::features::secret_forms {

namespace {

// The shortest placeholder ("$(X)" is four characters, "%X%" three) and the longest read: a
// reference's address, names and label fit in it many times.
constexpr std::size_t kShortestPlaceholder = 3;
constexpr std::size_t kLongestPlaceholder = 2048;

// Whether the value is `prefix`, pairs "name=value" parted by ";" (blanks around each allowed),
// then ")", its only one, last; `read(name, text)` takes each pair or refuses the reference.
template <typename Read>
bool is_reference(std::string_view value, std::string_view prefix, Read read) {
    if (!value.starts_with(prefix) || value.find(')') + 1 != value.size()) return false;
    std::string_view rest = value.substr(prefix.size(), value.size() - prefix.size() - 1);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view pair = trim(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (pair.empty()) continue;
        const std::size_t joiner = pair.find('=');
        if (joiner == std::string_view::npos ||
            !read(trim(pair.substr(0, joiner)), trim(pair.substr(joiner + 1)))) {
            return false;
        }
    }
    return true;
}

// An https address without user information: a vault's or a store's.
bool is_https_address(std::string_view text) {
    return text.starts_with("https://") && text.find('@') == std::string_view::npos;
}

// A name of a vault, a secret or a version: a name's characters.
bool is_reference_name(std::string_view text) {
    return !text.empty() && run_end(text, 0, is_name_char) == text.size();
}

bool is_key_vault_reference(std::string_view value) {
    bool vault = false;
    bool secret = false;
    bool uri = false;
    return is_reference(value, "@Microsoft.KeyVault(",
                        [&](std::string_view name, std::string_view text) {
                            if (equals_lower(name, "secreturi"))
                                return uri = is_https_address(text);
                            bool* named = equals_lower(name, "vaultname")    ? &vault
                                          : equals_lower(name, "secretname") ? &secret
                                                                             : nullptr;
                            if (!named && !equals_lower(name, "secretversion")) return false;
                            if (named) *named = true;
                            return is_reference_name(text);
                        }) &&
           ((vault && secret) || uri);
}

bool is_app_configuration_reference(std::string_view value) {
    bool endpoint = false;
    bool key = false;
    return is_reference(value, "@Microsoft.AppConfiguration(",
                        [&](std::string_view name, std::string_view text) {
                            if (equals_lower(name, "endpoint"))
                                return endpoint = is_https_address(text);
                            if (equals_lower(name, "key")) return key = !text.empty();
                            return equals_lower(name, "label");
                        }) &&
           endpoint && key;
}

// Whether a text is a variable's name as a reference to it holds one: a letter or "_" first, then
// letters, digits, "_" and, where `dotted`, "." and "-" ("Build.SourceVersion" in "$(...)").
bool is_referenced_variable_name(std::string_view text, bool dotted) {
    if (text.empty() || !(is_letter(text[0]) || text[0] == '_')) return false;
    return std::all_of(text.begin(), text.end(), [&](char c) {
        return is_letter_or_digit(c) || c == '_' || (dotted && (c == '.' || c == '-'));
    });
}

// The text between `opening` and `closing` where the value starts with the one and ends with the
// other, something between them; none elsewhere.
std::optional<std::string_view> between(std::string_view value, std::string_view opening,
                                        std::string_view closing) {
    if (value.size() <= opening.size() + closing.size() || !value.starts_with(opening) ||
        !value.ends_with(closing))
        return std::nullopt;
    return value.substr(opening.size(), value.size() - opening.size() - closing.size());
}

// An environment variable's name as a shell writes it after "$": capitals, digits and "_", each
// word between "_" letters then digits ("DB_PASSWORD", "SMTP_PASS2"); not "PASSW0RD".
bool is_shell_variable_name(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('_', start), text.size());
        const std::size_t letters = run_end(text, start, is_upper);
        if (run_end(text, letters, is_digit) != end || (letters == start && end > start))
            return false;
        start = end + 1;
    }
    return is_upper(text[0]) || text[0] == '_';
}

// The most calls and brackets one inside another that a deployment's expression is read to.
constexpr std::size_t kDeepestExpression = 8;

// The functions an ARM or Bicep expression fetches a value with at deployment, in small letters:
// a parameter's or a variable's, a resource's keys, secrets or properties, a resource's id.
constexpr std::string_view kFetchingFunctions[] = {"parameters",
                                                   "variables",
                                                   "listkeys",
                                                   "listsecrets",
                                                   "listconnectionstrings",
                                                   "reference",
                                                   "resourceid",
                                                   "getsecret",
                                                   "resourcegroup",
                                                   "subscription",
                                                   "environment",
                                                   "subscriptionresourceid"};

// Reads, from `at`, an ARM or Bicep expression whose value is fetched at deployment: names parted
// by ".", an index ("[0]") or a call of a fetching function (`kFetchingFunctions`) after one, a
// call's arguments such expressions or quoted words of a name's characters, "/" and ":"
// ("st.listKeys().keys[0].value", "parameters('dbPassword')"). Moves `at` past it; false where
// none stands there.
bool read_fetching_expression(std::string_view text, std::size_t& at, std::size_t depth,
                              bool& called) {
    if (depth > kDeepestExpression) return false;
    const auto read_name = [&] {
        const std::size_t start = at;
        if (at == text.size() || !(is_letter(text[at]) || text[at] == '_'))
            return std::string_view();
        at = run_end(text, at, [](char c) { return is_letter_or_digit(c) || c == '_'; });
        return text.substr(start, at - start);
    };
    const auto skip_blanks = [&] { at = run_end(text, at, [](char c) { return c == ' '; }); };
    std::string_view name = read_name();
    if (name.empty()) return false;
    while (at < text.size()) {
        if (text[at] == '.') {
            ++at;
            if ((name = read_name()).empty()) return false;
        } else if (text[at] == '[') {
            at = run_end(text, at + 1, is_digit);
            if (at == text.size() || text[at] != ']' || text[at - 1] == '[') return false;
            ++at;
        } else if (text[at] == '(') {
            const bool fetching = std::any_of(
                std::begin(kFetchingFunctions), std::end(kFetchingFunctions),
                [&](std::string_view function) { return equals_lower(name, function); });
            if (!fetching) return false;
            called = true;
            ++at;
            for (skip_blanks(); at < text.size() && text[at] != ')'; skip_blanks()) {
                if (text[at] == '\'') {
                    at = run_end(text, at + 1,
                                 [](char c) { return is_name_char(c) || c == '/' || c == ':'; });
                    if (at == text.size() || text[at] != '\'') return false;
                    ++at;
                } else if (!read_fetching_expression(text, at, depth + 1, called)) {
                    return false;
                }
                skip_blanks();
                if (at < text.size() && text[at] == ',') ++at;
            }
            if (at == text.size()) return false;
            ++at;
        } else {
            break;
        }
    }
    return true;
}

// Whether the text is, whole, an expression whose value is fetched at deployment
// (`read_fetching_expression`) by a call at least: a name alone in "[ ]" is no expression.
bool is_fetching_expression(std::string_view text) {
    std::size_t at = 0;
    bool called = false;
    return read_fetching_expression(text, at, 0, called) && at == text.size() && called;
}

// A template's expression in "{{ }}": a path of names parted by ".", a "." or "$." before it
// allowed, then functions it is piped to ("{{ .Values.db.password | b64enc }}",
// "{{DB_PASSWORD}}"); not one given a word ("{{ .Values.x | default \"hunter2\" }}").
bool is_template_expression(std::string_view text) {
    std::size_t pipe = std::min(text.find('|'), text.size());
    std::string_view path = trim(text.substr(0, pipe));
    if (path.starts_with("$.")) path.remove_prefix(1);
    if (path.starts_with('.')) path.remove_prefix(1);
    if (!is_referenced_variable_name(path, true)) return false;
    while (pipe < text.size()) {
        const std::size_t next = std::min(text.find('|', pipe + 1), text.size());
        if (!is_referenced_variable_name(trim(text.substr(pipe + 1, next - pipe - 1)), false))
            return false;
        pipe = next;
    }
    return true;
}

// A shell's reference that stops with a message of plain words where the variable is not set
// ("${DB_PASSWORD:?required}"), or one with a default, "${NAME:-default}" or "${NAME-default}",
// whose default holds nothing under the variable's name: nothing, a flag, another variable
// without a default ("${DB_PASSWORD:-${FALLBACK_PASSWORD}}"), or, under a name that is no
// secret's, a plain value or a number ("${LOG_LEVEL:-Information}"); not
// "${DB_PASSWORD:-changeme}", whose default is the password where the variable is not set.
bool is_variable_with_default(std::string_view inner) {
    const std::size_t dash = inner.find_first_of("-?");
    if (dash == std::string_view::npos) return false;
    const std::size_t name_end = dash > 0 && inner[dash - 1] == ':' ? dash - 1 : dash;
    const std::string_view name = inner.substr(0, name_end);
    const std::string_view fallback = inner.substr(dash + 1);
    if (!is_referenced_variable_name(name, false)) return false;
    // "${NAME:?message}" stops with the message where the variable is not set.
    if (inner[dash] == '?') return fallback.empty() || is_plain_value(fallback);
    const auto other = between(fallback, "${", "}");
    if (fallback.empty() || is_flag(fallback) ||
        (other && is_referenced_variable_name(*other, true)))
        return true;
    const bool number = std::all_of(fallback.begin(), fallback.end(), is_digit);
    return (number || is_plain_value(fallback)) && !names_secret(name);
}

// "${NAME}", "$(NAME)", "%NAME%", "${{ secrets.NAME }}"; "$NAME" (`is_shell_variable_name`),
// "${env:NAME}" and "$env:NAME"; "#{NAME}#" and "__NAME__", the tokens a release pipeline
// replaces; "{{ path }}" (`is_template_expression`); "${NAME:-default}" where the default holds
// nothing (`is_variable_with_default`); an ARM expression in "[ ]" and a Bicep one in "${ }" that
// fetch a value at deployment (`is_fetching_expression`: "[parameters('dbPassword')]",
// "${st.listKeys().keys[0].value}").
bool is_variable(std::string_view value) {
    if (value.empty()) return false;
    // Each form is told by its first character, so a value is held against its own forms only.
    switch (value.front()) {
        case '$':
            if (const auto inner = between(value, "${{", "}}"))
                return is_referenced_variable_name(trim(*inner), true);
            if (const auto inner = between(value, "${", "}")) {
                const std::string_view text =
                    inner->starts_with("env:") ? inner->substr(4) : *inner;
                return is_referenced_variable_name(text, true) || is_fetching_expression(text) ||
                       is_variable_with_default(text);
            }
            if (const auto inner = between(value, "$(", ")"))
                return is_referenced_variable_name(*inner, true);
            if (value.starts_with("$env:"))
                return is_referenced_variable_name(value.substr(5), false);
            return is_shell_variable_name(value.substr(1));
        case '{':
            if (const auto inner = between(value, "{{", "}}"))
                return is_template_expression(*inner);
            return false;
        case '#':
            if (const auto inner = between(value, "#{", "}#"))
                return is_referenced_variable_name(*inner, true);
            return false;
        case '_':
            if (const auto inner = between(value, "__", "__"))
                return is_letter(inner->front()) && inner->back() != '_' &&
                       is_referenced_variable_name(*inner, true);
            return false;
        case '[':
            if (const auto inner = between(value, "[", "]")) return is_fetching_expression(*inner);
            return false;
        case '%':
            if (const auto inner = between(value, "%", "%"))
                return is_referenced_variable_name(*inner, false);
            return false;
        default:
            return false;
    }
}

// Words in braces or angle brackets, each as people write one (`is_written_word`), parted by
// single "_", "-", "." or blanks, that name a secret (`names_secret`): what a document says to put
// there.
bool is_words_in_brackets(std::string_view value) {
    if (!((value.starts_with('{') && value.ends_with('}')) ||
          (value.starts_with('<') && value.ends_with('>')))) {
        return false;
    }
    const std::string_view words = value.substr(1, value.size() - 2);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= words.size(); ++i) {
        if (i < words.size() && is_letter(words[i])) continue;
        const bool parts = i < words.size() && (words[i] == '_' || words[i] == '-' ||
                                                words[i] == '.' || words[i] == ' ');
        if (i == start || (i < words.size() && !parts) ||
            !is_written_word(words.substr(start, i - start))) {
            return false;
        }
        start = i + 1;
    }
    return names_secret(words);
}

// Public keys' or certificates' armour, whole, one or more of them, as a bundle of certificate
// authorities writes them: blank lines and lines of a "#" comment (a certificate's name) before
// and between them.
bool is_public_key_armour(std::string_view value) {
    constexpr std::string_view kOpening = "-----begin ";
    constexpr std::string_view kClosing = "-----end ";
    // Told by the first line that is no comment before the value is copied in small letters.
    for (std::size_t start = 0; start < value.size();) {
        const std::size_t end = std::min(value.find('\n', start), value.size());
        const std::string_view line = trim(value.substr(start, end - start));
        if (!line.empty() && !line.starts_with('#')) {
            if (line.size() < kOpening.size() ||
                !equals_lower(line.substr(0, kOpening.size()), kOpening))
                return false;
            break;
        }
        start = end + 1;
    }
    ScratchText lower;
    ascii_lower_into(value, lower.text());
    const std::string_view text = lower.text();
    bool armour = false;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t line_end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trim(text.substr(start, line_end - start));
        if (line.empty() || line.starts_with('#')) {
            start = line_end + 1;
            continue;
        }
        if (!line.starts_with(kOpening) || (line.find("public key") == std::string_view::npos &&
                                            line.find("certificate") == std::string_view::npos))
            return false;
        const std::size_t closing = find_text(text, kClosing, line_end);
        if (closing == std::string_view::npos) return false;
        const std::size_t end = std::min(text.find('\n', closing), text.size());
        if (!is_public_armour(text.substr(start, end - start))) return false;
        armour = true;
        start = end + 1;
    }
    return armour;
}

// A digest as tools write one: hex digits, pairs of them parted by ":" (8 or more), base64 of a
// digest's length (16, 20, 32, 48 or 64 bytes, padded or not), each after an algorithm's name and
// ":" or "-" or not ("sha256:...", "sha512-..."); Azure's ETag, "0x" and hex digits; in quotes or
// after "W/" as HTTP writes an ETag ("W/\"0x8DC1A2B3C4D5E6F\"").
bool is_digest(std::string_view value) {
    if (value.starts_with("W/")) value.remove_prefix(2);
    value = without_quotes(value);
    if (value.starts_with("0x")) value.remove_prefix(2);
    if (const std::size_t mark = value.find_first_of(":-"); mark != std::string_view::npos) {
        constexpr std::string_view kAlgorithms[] = {"sha1", "sha256", "sha384", "sha512", "md5"};
        const std::string_view algorithm = value.substr(0, mark);
        if (std::any_of(std::begin(kAlgorithms), std::end(kAlgorithms),
                        [&](std::string_view name) { return equals_lower(algorithm, name); }))
            value.remove_prefix(mark + 1);
    }
    constexpr std::size_t kFewestHexPairs = 8;
    if (value.size() >= kFewestHexPairs * 3 - 1 && value.size() % 3 == 2) {
        bool pairs = true;
        for (std::size_t i = 0; i < value.size() && pairs; ++i)
            pairs = i % 3 == 2 ? value[i] == ':' : is_hex_digit(value[i]);
        if (pairs) return true;
    }
    if (!value.empty() && is_hex_text(value)) return true;
    const std::size_t digits =
        run_end(value, 0, [](char c) { return is_letter_or_digit(c) || c == '+' || c == '/'; });
    const std::size_t padding = value.size() - digits;
    if (run_end(value, digits, [](char c) { return c == '='; }) != value.size() || padding > 2)
        return false;
    constexpr std::size_t kDigestBytes[] = {16, 20, 32, 48, 64};
    return std::any_of(std::begin(kDigestBytes), std::end(kDigestBytes), [&](std::size_t bytes) {
        const std::size_t padded = (bytes + 2) / 3 * 4;
        const std::size_t unpadded = (bytes * 4 + 2) / 3;
        return (padding > 0 && value.size() == padded) ||
               (padding == 0 && (digits == unpadded || digits == padded));
    });
}

// A digest (`is_digest`) that no issuer marks as a token, under a name that says it holds one and
// names no secret ("ContentMd5", "SSL_CERT_FINGERPRINT", "nonce"; not "PasswordHash").
bool is_digest_under_its_name(std::string_view name, std::string_view last_word,
                              std::string_view value) {
    return names_digest(name, last_word) && is_digest(value) && marked_token_size(value) == 0 &&
           !names_secret(name);
}

// A key its owner publishes, under a name that says so, one word that no issuer marks as a token.
bool is_published_key(std::string_view name, std::string_view last_word, std::string_view value) {
    constexpr std::string_view kPublished[] = {"site", "publishable", "public"};
    const bool named = [&] {
        for (const std::string_view kind : kPublished) {
            if (last_word.size() == kind.size() + 3 && ends_in_lower(last_word, "key") &&
                equals_lower(last_word.substr(0, kind.size()), kind)) {
                return true;
            }
        }
        if (!equals_lower(last_word, "key")) return false;
        const std::string_view before = last_name_word(
            name.substr(0, static_cast<std::size_t>(last_word.data() - name.data())));
        return std::any_of(std::begin(kPublished), std::end(kPublished),
                           [&](std::string_view kind) { return equals_lower(before, kind); });
    }();
    return named && !value.empty() && run_end(value, 0, is_token_word_char) == value.size() &&
           marked_token_size(value) == 0;
}

// "Authorization=AAD", and ";ClientId=<guid>" after it.
bool is_application_insights_authentication(std::string_view value) {
    constexpr std::string_view kAad = "authorization=aad";
    constexpr std::string_view kClient = ";clientid=";
    if (value.size() < kAad.size() || !equals_lower(value.substr(0, kAad.size()), kAad))
        return false;
    const std::string_view rest = value.substr(kAad.size());
    return rest.empty() ||
           (rest.size() > kClient.size() && equals_lower(rest.substr(0, kClient.size()), kClient) &&
            is_guid(rest.substr(kClient.size())));
}

bool is_identity_switch(std::string_view last_word, std::string_view value) {
    return equals_lower(last_word, "credential") &&
           (equals_lower(value, "managedidentity") || equals_lower(value, "workloadidentity"));
}

bool is_thumbprint(std::string_view text) {
    return text.size() == 40 && is_hex_text(text);
}

// Thumbprints or "*" (every certificate), parted by ",", under WEBSITE_LOAD_CERTIFICATES;
// thumbprints under WEBSITE_LOAD_ROOT_CERTIFICATES or a name whose last word says it holds them
// ("CertificateThumbprint").
bool is_certificate_list(std::string_view name, std::string_view last_word,
                         std::string_view value) {
    const bool loaded = equals_lower(name, "website_load_certificates");
    if (!loaded && !equals_lower(name, "website_load_root_certificates") &&
        !equals_lower(last_word, "thumbprint") && !equals_lower(last_word, "thumbprints"))
        return false;
    while (true) {
        const auto comma = value.find(',');
        const std::string_view item = trim(value.substr(0, comma));
        if (!(loaded && item == "*") && !is_thumbprint(item)) return false;
        if (comma == std::string_view::npos) return true;
        value = value.substr(comma + 1);
    }
}

}  // namespace

bool is_placeholder(std::string_view value) {
    value = trim(value);
    // Every placeholder opens with a mark of its form ("${", "{", "<", "@Microsoft."): other
    // values are let go at their first character.
    constexpr std::string_view kFirstMarks = "${#_[%<@";
    return value.size() >= kShortestPlaceholder && value.size() <= kLongestPlaceholder &&
           kFirstMarks.find(value.front()) != std::string_view::npos &&
           (is_variable(value) || is_words_in_brackets(value) || is_key_vault_reference(value) ||
            is_app_configuration_reference(value));
}

std::optional<Span> shell_default_place(std::string_view value) {
    const auto inner = between(value, "${", "}");
    if (!inner) return std::nullopt;
    const std::size_t dash = inner->find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::size_t name_end = dash > 0 && (*inner)[dash - 1] == ':' ? dash - 1 : dash;
    if (!is_referenced_variable_name(inner->substr(0, name_end), false)) return std::nullopt;
    const std::size_t from = 2 + dash + 1;
    return Span{from, value.size() - 1};
}

bool is_placeholder_in(std::string_view text, Span value) {
    const auto [from, to] = value;
    const bool braced = from > 0 && to < text.size() && text[from - 1] == '{' && text[to] == '}';
    if (to - from + (braced ? 2 : 0) < kShortestPlaceholder) return false;
    return is_placeholder(text.substr(from, to - from)) ||
           (braced && is_placeholder(text.substr(from - 1, to - from + 2)));
}

bool is_public_material(std::string_view value) {
    return is_public_key_armour(value) || is_ssh_public_material(value);
}

bool is_public_value(std::string_view name, std::string_view last_word, std::string_view value) {
    return is_placeholder(value) || is_public_material(value) ||
           is_digest_under_its_name(name, last_word, value) ||
           is_published_key(name, last_word, value) ||
           is_application_insights_authentication(value) || is_identity_switch(last_word, value) ||
           is_certificate_list(name, last_word, value);
}

}  // namespace zolm::features::secret_forms
