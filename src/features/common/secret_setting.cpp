#include "features/common/secret_setting.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "features/common/url_user_info.hpp"
#include "records/json_reader.hpp"
#include "services/azure/app_settings.hpp"

namespace zolm::features {

namespace {

// Words that name a secret only as a whole word of the name: inside a longer word they are
// ordinary ("pin" in "Spinner" or "Shipping", "auth" in "Authority", "pass" in "Compass", "cert"
// in "Certainty", "sas" in "Kansas", "pat" in "Pattern").
constexpr std::string_view kSecretWords[] = {"pass",        "pw",   "pin",  "cert",
                                             "certificate", "salt", "auth", "sig",
                                             "signature",   "sas",  "pat",  "pfx"};

// Pieces of a word that name a secret wherever they stand in it, also where the name runs words
// together ("dbpassword", "hmac_keyval", "AESKEYHEX", "CONNECTIONSTRING"). A blank stands for the
// break between two words ("ConnectionString", "CONNECTION_STRING").
constexpr std::string_view kSecretParts[] = {
    "password",   "passwd",    "passphrase",       "passcode",          "pwd", "secret", "token",
    "credential", "assertion", "connectionstring", "connection string", "key"};

// Ordinary words that hold one of those parts, taken out of a name before it is searched: words
// that end like a key ("ChaosMonkey", "HotkeyMap") or begin like one ("Keyboard", "SearchKeyword",
// "CassandraKeyspace"), a Key Vault ("KeyVaultName", "KEY_VAULT_URI": they name the vault, whose
// secrets a setting only reaches through a reference), and a tokenizer ("SearchTokenizer": the
// part of a search index that cuts a text into words).
constexpr std::string_view kOrdinaryWords[] = {
    "monkey",  "donkey",   "turkey",   "hockey",    "jockey",   "whiskey",
    "hotkey",  "turnkey",  "keyboard", "keynote",   "keypad",   "keystroke",
    "keyword", "keyspace", "keyvault", "key vault", "tokenizer"};

// Parts of a value that carry a secret under any name: a connection string's key or password, a
// SAS, a bearer token, a private key.
constexpr std::string_view kSecretValueParts[] = {
    "accountkey=", "sharedaccesskey=",      "accesskey=", "password=",       "pwd=", "secret=",
    "token=",      "sharedaccesssignature", "bearer ",    "private key-----"};

// The ends of names that say which key or secret is meant, not the key itself
// ("SharedAccessKeyName", "SharedSecretIssuer").
constexpr std::string_view kNamingWords[] = {"name", "issuer"};

bool contains_any(std::string_view lower, std::span<const std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return lower.find(w) != std::string_view::npos; });
}

bool is_one_of(std::string_view word, std::span<const std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The words of a setting's name, lower-cased. A word ends at anything but a letter or a digit
// ("_", "-", ".", ":", "__"), between letters and digits, before a capital that follows a small
// letter ("dbPassword"), and before the last capital of a run of capitals that a small letter
// follows ("JWTSigning" is "jwt" and "signing").
std::vector<std::string> name_words(std::string_view name) {
    std::vector<std::string> words;
    std::string word;
    auto end_word = [&] {
        if (!word.empty()) words.push_back(ascii_lower(word));
        word.clear();
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!is_upper(c) && !is_lower(c) && !is_digit(c)) {
            end_word();
            continue;
        }
        if (!word.empty()) {
            const char before = word.back();
            const bool next_lower = i + 1 < name.size() && is_lower(name[i + 1]);
            if (is_digit(before) != is_digit(c) || (is_lower(before) && is_upper(c)) ||
                (is_upper(before) && is_upper(c) && next_lower)) {
                end_word();
            }
        }
        word += c;
    }
    end_word();
    return words;
}

// A name with a secret word as one of its words, or with a secret part in what is left of its
// words once the ordinary words are taken out.
bool has_secret_name(std::string_view name) {
    const auto words = name_words(name);
    std::string text = " ";
    for (const auto& word : words) {
        if (is_one_of(word, kSecretWords)) return true;
        text += word + ' ';
    }
    for (const std::string_view word : kOrdinaryWords) {
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
            text.replace(at, word.size(), " ");
        }
    }
    return contains_any(text, kSecretParts);
}

bool is_token_char(char c) {
    return is_upper(c) || is_lower(c) || is_digit(c) || c == '+' || c == '/' || c == '=' ||
           c == '_' || c == '-' || c == '.' || c == '~';
}

bool is_guid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        const bool hex = is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

// A run of 32 or more token characters with letters and digits, such as a key or a signed token.
bool is_long_token(std::string_view text) {
    if (text.size() < 32 || is_guid(text)) return false;
    bool letter = false;
    bool digit = false;
    for (const char c : text) {
        if (!is_token_char(c)) return false;
        letter |= is_upper(c) || is_lower(c);
        digit |= is_digit(c);
    }
    return letter && digit;
}

// The name of a connection string's pair or of an address's parameter: letters, digits, blanks,
// "_", "-" and ".", none of an address's other characters.
bool is_part_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return is_upper(c) || is_lower(c) || is_digit(c) || c == ' ' || c == '_' || c == '-' ||
               c == '.';
    });
}

// A "name=value" part between ";", "&", "?" and "#" (a connection string's pairs, an address's
// query and fragment parameters) whose name, percent-decoded and trimmed, is a secret name that
// names no key ("SharedAccessKeyName"), or "code" (a Function URL's key), and whose value is not
// blank, "true" or "false" ("TrustServerCertificate=True").
bool has_secret_part(std::string_view value) {
    for (std::size_t start = 0; start <= value.size();) {
        const auto end = std::min(value.find_first_of(";&?#", start), value.size());
        const auto part = value.substr(start, end - start);
        start = end + 1;
        const auto equals = part.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string decoded = percent_decode(part.substr(0, equals));
        const std::string_view name = trim(decoded);
        const std::string lower_name = ascii_lower(name);
        const std::string part_value = ascii_lower(trim(part.substr(equals + 1)));
        if (!is_part_name(name) || part_value.empty() || part_value == "true" ||
            part_value == "false") {
            continue;
        }
        const bool names_a_key =
            std::any_of(std::begin(kNamingWords), std::end(kNamingWords),
                        [&](std::string_view word) { return lower_name.ends_with(word); });
        if (lower_name == "code" || (has_secret_name(name) && !names_a_key)) return true;
    }
    return false;
}

// Whether the JSON value at the cursor holds, at any depth, a member under a secret name with a
// value in it: a non-blank string, a number, or an object or an array holding one. Under a secret
// name (`secret`), any such value counts. Once it has found one it leaves the cursor where it is.
bool holds_secret_member(records::Cursor& cursor, bool secret) {
    using records::TokenKind;
    const records::Token token = cursor.next();
    switch (token.kind) {
        case TokenKind::BeginObject:
        case TokenKind::BeginArray:
            while (cursor.peek().kind != TokenKind::EndObject &&
                   cursor.peek().kind != TokenKind::EndArray) {
                bool member_secret = secret;
                if (cursor.peek().kind == TokenKind::Key) {
                    member_secret = has_secret_name(cursor.next().text) || secret;
                }
                if (holds_secret_member(cursor, member_secret)) return true;
            }
            cursor.next();
            return false;
        case TokenKind::String:
            return secret && !trim(token.text).empty();
        case TokenKind::Int:
        case TokenKind::Uint:
        case TokenKind::Float:
            return secret;
        case TokenKind::Null:
        case TokenKind::Bool:
        case TokenKind::Key:
        case TokenKind::EndObject:
        case TokenKind::EndArray:
            break;
    }
    return false;
}

// A JSON object or array with a secret member ({"smtp": {"Password": "..."}}, [{"apiKey": 7}]);
// a text that is not JSON has none.
bool has_secret_member(std::string_view value) {
    if (!value.starts_with('{') && !value.starts_with('[')) return false;
    if (records::json_text_error(value)) return false;
    records::Cursor cursor(value);
    return holds_secret_member(cursor, false);
}

// Basic credentials: "Basic " and one word of token characters (the encoded "user:password").
bool is_basic_credential(std::string_view lower) {
    if (!lower.starts_with("basic ")) return false;
    const std::string_view rest = trim(lower.substr(6));
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), is_token_char);
}

// An address of any scheme whose user information holds a password: "scheme://user:password@host"
// (url_user_info_size says where it ends, a raw "/", "?" or "#" in the password included).
bool has_url_password(std::string_view value) {
    for (auto scheme_end = value.find("://"); scheme_end != std::string_view::npos;
         scheme_end = value.find("://", scheme_end + 3)) {
        const auto rest = value.substr(scheme_end + 3);
        const auto address = rest.substr(0, rest.find_first_of(" \t\r\n"));
        const auto size = url_user_info_size(address);
        if (!size) continue;
        const auto colon = address.substr(0, *size).find(':');
        if (colon != std::string_view::npos && colon + 1 < *size) return true;
    }
    return false;
}

bool has_secret_value(std::string_view value) {
    const std::string lower = ascii_lower(value);
    return contains_any(lower, kSecretValueParts) || has_secret_part(value) ||
           is_basic_credential(lower) || has_url_password(value) || has_secret_member(value) ||
           is_long_token(value);
}

}  // namespace

bool is_secret_setting(std::string_view name, std::string_view value) {
    const std::string_view trimmed = trim(value);
    if (trimmed.empty() || azure::parse_key_vault_reference(trimmed)) return false;
    return has_secret_name(name) || has_secret_value(trimmed);
}

}  // namespace zolm::features
