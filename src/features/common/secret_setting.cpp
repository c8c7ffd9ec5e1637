#include "features/common/secret_setting.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "features/common/url_user_info.hpp"
#include "records/json_reader.hpp"
#include "services/azure/app_settings.hpp"

// Every pass below reads its text once, whatever the text holds: a setting's value can be
// megabytes long, and it is read when the settings load, on the UI's behalf.

namespace zolm::features {

namespace {

// ---- Names --------------------------------------------------------------------------------------

// Words that name a secret only as a whole word of the name: inside a longer word they are
// ordinary ("pin" in "Spinner" or "Shipping", "auth" in "Authority", "pass" in "Compass", "cert"
// in "Certainty", "sas" in "Kansas", "pat" in "Pattern"). A word written in capitals that ends in
// one is a name run together ("DBPASS", "SMTPPASS", "BLOBSAS").
constexpr std::string_view kSecretWords[] = {"pass", "pw",   "pin",          "cert", "certificate",
                                             "salt", "auth", "sig",          "sas",  "signature",
                                             "pat",  "pfx",  "authorization"};

// Pieces of a word that name a secret wherever they stand in it, also where the name runs words
// together ("dbpassword", "hmac_keyval", "AESKEYHEX", "CONNECTIONSTRING"). A blank stands for the
// break between two words ("ConnectionString", "CONNECTION_STRING").
constexpr std::string_view kSecretParts[] = {
    "password",   "passwd",    "passphrase",       "passcode",          "pwd", "secret", "token",
    "credential", "assertion", "connectionstring", "connection string", "key"};

// Ordinary words that hold one of those parts, taken out of a name before it is searched: words
// that end like a key ("ChaosMonkey", "HotkeyMap") or begin like one ("Keyboard", "SearchKeyword",
// "CassandraKeyspace", "KEYCLOAK_URL": an identity server), a Key Vault ("KeyVaultName",
// "KEY_VAULT_URI": they name the vault, whose secrets a setting only reaches through a
// reference), and a tokenizer ("SearchTokenizer": the part of a search index that cuts a text
// into words).
constexpr std::string_view kOrdinaryWords[] = {
    "monkey",  "donkey",   "turkey",   "hockey",   "jockey",    "whiskey",
    "hotkey",  "turnkey",  "keyboard", "keynote",  "keypad",    "keystroke",
    "keyword", "keyspace", "keycloak", "keyvault", "key vault", "tokenizer"};

// The ends of names that say which key or secret is meant, not the key itself
// ("SharedAccessKeyName", "SharedSecretIssuer").
constexpr std::string_view kNamingWords[] = {"name", "issuer"};

bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_letter_or_digit(char c) {
    return is_upper(c) || is_lower(c) || is_digit(c);
}

bool contains_any(std::string_view lower, std::span<const std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return lower.find(w) != std::string_view::npos; });
}

bool is_one_of(std::string_view word, std::span<const std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Pieces that every secret name holds in some letter case ("pw" for "pwd", "sig" for
// "signature", "connection" for "connection string"): most names of a value hold none, and are
// let go without being read word by word.
constexpr std::string_view kSecretPieces[] = {
    "pass", "pw",  "pin", "cert",   "salt",  "auth",       "sig",       "sas",
    "pat",  "pfx", "key", "secret", "token", "credential", "assertion", "connection"};

char lower_char(char c) {
    return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

bool may_name_secret(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        for (const std::string_view piece : kSecretPieces) {
            if (name.size() - i < piece.size() || lower_char(name[i]) != piece[0]) continue;
            std::size_t k = 1;
            while (k < piece.size() && lower_char(name[i + k]) == piece[k])
                ++k;
            if (k == piece.size()) return true;
        }
    }
    return false;
}

// A word in capitals that ends in a secret word: "DBPASS", "SMTPPASS", "BLOBSAS".
bool ends_in_secret_word(std::string_view lower_word) {
    return std::any_of(std::begin(kSecretWords), std::end(kSecretWords), [&](std::string_view w) {
        return lower_word.size() > w.size() && lower_word.ends_with(w);
    });
}

// The text with the ordinary words taken out in one pass from the left.
std::string without_ordinary_words(std::string_view joined) {
    std::string text;
    text.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size();) {
        const std::string_view rest = joined.substr(i);
        const auto ordinary = std::find_if(std::begin(kOrdinaryWords), std::end(kOrdinaryWords),
                                           [&](std::string_view w) { return rest.starts_with(w); });
        if (ordinary != std::end(kOrdinaryWords)) {
            text += ' ';
            i += ordinary->size();
        } else {
            text += joined[i];
            ++i;
        }
    }
    return text;
}

// A name with a secret word as one of its words (or, in capitals, at the end of one), or with a
// secret part in what is left of its words once the ordinary words are taken out. A word ends at
// anything but a letter or a digit ("_", "-", ".", ":", "__"), between letters and digits, before
// a capital that follows a small letter ("dbPassword"), and before the last capital of a run of
// capitals that a small letter follows ("JWTSigning" is "jwt" and "signing"). The words are
// searched lower-cased and joined by blanks, with a blank before the first and after the last.
bool has_secret_name(std::string_view name) {
    if (!may_name_secret(name)) return false;
    std::string joined;
    joined.reserve(2 * name.size() + 2);
    joined += ' ';
    std::size_t word_start = joined.size();
    bool small = false;    // the word has a small letter
    bool capital = false;  // the word has a capital
    // Ends the word being read; true when it is a secret word.
    auto end_word = [&] {
        if (joined.size() == word_start) return false;
        const std::string_view word = std::string_view(joined).substr(word_start);
        const bool secret =
            is_one_of(word, kSecretWords) || (capital && !small && ends_in_secret_word(word));
        joined += ' ';
        word_start = joined.size();
        small = capital = false;
        return secret;
    };
    char before = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!is_letter_or_digit(c)) {
            if (end_word()) return true;
            continue;
        }
        if (joined.size() > word_start) {
            const bool next_lower = i + 1 < name.size() && is_lower(name[i + 1]);
            if ((is_digit(before) != is_digit(c) || (is_lower(before) && is_upper(c)) ||
                 (is_upper(before) && is_upper(c) && next_lower)) &&
                end_word()) {
                return true;
            }
        }
        small |= is_lower(c);
        capital |= is_upper(c);
        joined += lower_char(c);
        before = c;
    }
    if (end_word()) return true;
    return contains_any(without_ordinary_words(joined), kSecretParts);
}

// ---- Pairs --------------------------------------------------------------------------------------

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}
bool is_quote(char c) {
    return c == '"' || c == '\'';
}
// A pair's name: letters, digits, "_", "-", "." and percent escapes ("api%5Fkey").
bool is_name_char(char c) {
    return is_letter_or_digit(c) || c == '_' || c == '-' || c == '.' || c == '%';
}

// The first place at or after `at` that is not a blank.
std::size_t past_blanks(std::string_view text, std::size_t at) {
    while (at < text.size() && is_blank(text[at]))
        ++at;
    return at;
}

// Values that only switch something on or off ("TrustServerCertificate=no"), in any letter case.
constexpr std::string_view kFlags[] = {"true", "false", "yes", "no"};

bool is_flag(std::string_view text) {
    return text.size() <= 5 && is_one_of(ascii_lower(text), kFlags);
}

// What ends a flag written without quotes: the separators of pairs ("Encrypt=yes;",
// "ssl=True,abortConnect=False", "?x=true&y=1"), blanks and line ends.
bool ends_flag(char c) {
    return std::string_view(";,& \t\r\n").find(c) != std::string_view::npos;
}
// What may follow a closing quote: a separator, the end of an object or a list, blanks, line ends.
bool ends_quoted(std::string_view text, std::size_t at) {
    return at == text.size() ||
           std::string_view(";,}] \t\r\n").find(text[at]) != std::string_view::npos;
}

// Where a pair stands, which tells how its value may end.
struct PairPlace {
    // The pair follows a ";" or starts the text: a ";" at its value's start may leave it empty.
    bool after_semicolon = false;
    // What parts it from the pair before: ";", "," or "&" ("Server=db; Password=x"), a blank
    // where blanks alone stand between a value and its name and "=" joins it ("host=pg ssl=true"),
    // or nothing (the text's or a line's start, anything else).
    char parted_by = 0;
};

// Whether a pair's name and "=" start at `at` ("user=app", "Encrypt = yes").
bool starts_pair(std::string_view text, std::size_t at) {
    std::size_t name_end = at;
    while (name_end < text.size() && is_name_char(text[name_end]))
        ++name_end;
    const std::size_t joiner = past_blanks(text, name_end);
    return name_end > at && joiner < text.size() && text[joiner] == '=';
}

// Whether the ";" at `at`, where a value starts in a pair that follows a ";" or starts the text,
// leaves the value empty: the text's end, a line end or the next pair follows it, blanks allowed
// ("Password=;Encrypt=yes"). Else it is the value's first character ("DB_PASSWORD=;x y").
bool ends_empty_value(std::string_view text, std::size_t at) {
    const std::size_t next = past_blanks(text, at + 1);
    return next == text.size() || is_line_end(text[next]) || starts_pair(text, next);
}

// The size of the quote at `at`: a quote, or one escaped with "\" once or more (`\"`, `\\\"`), as
// JSON written inside a JSON string has them (`{\"password\": \"x\"}`); 0 where none stands.
std::size_t quote_size(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] == '\\')
        ++end;
    return end < text.size() && is_quote(text[end]) ? end + 1 - at : 0;
}

// Past the quote at `at`, escaped or not; `at` where none stands.
std::size_t past_quote(std::string_view text, std::size_t at) {
    return at + quote_size(text, at);
}

// Whether what follows a separator at `at` ends a pair list or starts the next pair, blanks
// before it allowed: the text's end, a line end, the end of an object or a list ("'', }"), or a
// name, quoted or not, and its "=" or ":" (", abortConnect=False", ", 'x': 1", `, \"x\": 1`).
bool ends_or_starts_pair(std::string_view text, std::size_t at) {
    const std::size_t name = past_quote(text, past_blanks(text, at));
    if (name == text.size() || is_line_end(text[name]) || text[name] == '}' || text[name] == ']') {
        return true;
    }
    std::size_t name_end = name;
    while (name_end < text.size() && is_name_char(text[name_end]))
        ++name_end;
    const std::size_t joiner = past_blanks(text, past_quote(text, name_end));
    return name_end > name && joiner < text.size() && (text[joiner] == '=' || text[joiner] == ':');
}

// Whether a flag or an empty pair of quotes that ends at `end`, where a separator, a blank, a line
// end or the text's end follows it, is the whole value. A ";", "," or "&" right after it ends it
// when it is the one that parts the pairs, or the next pair or the end of the list follows it
// ("ssl=True,abortConnect=False", "Password=no;Server=db"); else it is more of the value
// ("Password=True,Love;"). Blanks after it change nothing when a line end, the text's end or the
// separator that parts the pairs follows them ("Encrypt=yes ;"), or the next pair's name and "="
// where blanks part the pairs ("ssl=true user=app"). Anything else after the blanks is more of
// the value: a passphrase whose first word is a flag ("Password=True Love 4ever;", "password: yes
// I do").
bool is_whole_value(std::string_view text, std::size_t end, char parted_by) {
    if (end == text.size()) return true;
    if (const char c = text[end]; c == ';' || c == ',' || c == '&') {
        return c == parted_by || ends_or_starts_pair(text, end + 1);
    }
    if (!is_blank(text[end])) return true;
    const std::size_t next = past_blanks(text, end);
    if (next == text.size() || is_line_end(text[next])) return true;
    if (parted_by != ' ') return parted_by != 0 && text[next] == parted_by;
    return starts_pair(text, next);
}

// Whether the value that starts at `at` holds something: not nothing, an empty pair of quotes or a
// flag, each as the whole value (`is_whole_value`). Inside quotes only the closing quote, escaped
// as the opening one is (`quote_size`), ends a value: a doubled quote or one escaped otherwise
// belongs to it ("\"\"\"a;b\"", "'\\'x'", `\"a\\\"b\"`). Without quotes only a line end, the
// text's end or, in a pair that follows a ";" or starts the text, a ";" that ends it
// (`ends_empty_value`) leave a value empty: a "#", "?", "&" or "," at its start belongs to it, and
// so does a ";" after "," or a blank ("a cache:6380,password=;x", "host=pg password=;x").
// Whatever reads otherwise (a quote that never closes, text right after the closing one) holds
// something. Looks at no more than a flag's length of it, and past a flag, empty quotes or a ";"
// at the blanks and the name that follow them.
bool holds_value(std::string_view text, std::size_t at, PairPlace place) {
    if (at == text.size()) return false;
    if (const std::size_t opening = quote_size(text, at); opening > 0) {
        const char quote = text[at + opening - 1];
        std::string word;
        for (std::size_t i = at + opening; i < text.size() && word.size() <= 5; ++i) {
            const char c = text[i];
            if (c != '\\' && c != quote) {
                word += c;
                continue;
            }
            const std::size_t close = i + opening;
            if (quote_size(text, i) != opening || text[close - 1] != quote) return true;
            if (!word.empty() && !is_flag(word)) return true;
            return !ends_quoted(text, close) || !is_whole_value(text, close, place.parted_by);
        }
        return true;
    }
    if ((place.after_semicolon && text[at] == ';' && ends_empty_value(text, at)) ||
        is_line_end(text[at])) {
        return false;
    }
    std::size_t end = at;
    while (end < text.size() && !ends_flag(text[end]) && end - at <= 5)
        ++end;
    return !is_flag(text.substr(at, end - at)) || !is_whole_value(text, end, place.parted_by);
}

// The column of a pair's name that starts at `start`, with its quote if it has one: how far its
// line's start is behind it.
std::size_t column(std::string_view text, std::size_t start) {
    if (start > 0 && is_quote(text[start - 1])) --start;
    const auto line_feed = text.rfind('\n', start);
    return line_feed == std::string_view::npos ? start : start - line_feed - 1;
}

// Whether a pair whose ":" ends its line, at `line_end`, holds a value on the lines below: the
// next line that is not blank starts further in than the pair's name, at `name_column`
// ("password:\n  s3cret", "- password:\n    s3cret"; not "db:\n  password:\n  host: pg").
bool holds_value_below(std::string_view text, std::size_t line_end, std::size_t name_column) {
    std::size_t indent = 0;
    for (std::size_t i = line_end; i < text.size(); ++i) {
        if (is_line_end(text[i])) {
            indent = 0;
        } else if (is_blank(text[i])) {
            ++indent;
        } else {
            return indent > name_column;
        }
    }
    return false;
}

// Whether the name ends in `lower_end`, in any letter case.
bool ends_in(std::string_view name, std::string_view lower_end) {
    if (name.size() < lower_end.size()) return false;
    const auto end = name.substr(name.size() - lower_end.size());
    return std::equal(end.begin(), end.end(), lower_end.begin(),
                      [](char a, char b) { return lower_char(a) == b; });
}

// The name of a pair, decoded: whether it names a secret, not only which one
// ("SharedAccessKeyName"), or is "code" before "=" (a Function address's key).
bool is_secret_pair_name(std::string_view raw, char joiner) {
    std::string decoded;
    std::string_view name = raw;
    if (raw.find('%') != std::string_view::npos) {
        decoded = percent_decode(raw);
        name = decoded;
    }
    if (joiner == '=' && name.size() == 4 && ends_in(name, "code")) return true;
    const bool names_a_key = std::any_of(std::begin(kNamingWords), std::end(kNamingWords),
                                         [&](std::string_view w) { return ends_in(name, w); });
    return !names_a_key && has_secret_name(name);
}

// A pair under a secret name that holds a value: a name and a value joined by "=" or ":", with
// blanks (and quotes, as a person writes JSON, escaped too as JSON inside a JSON string) allowed
// around either, between ";", ",", "&", "?", "#", blanks or line ends ("Password = p", "host=pg
// password=x", "Authorization: Basic ...", "?sig=...", "{'password': 'x',}",
// `{\"password\":\"x\"}`), or, after a ":" that ends its line, on the lines below as YAML writes
// it ("password:\n  s3cret"). Each joiner looks back over its own name and ahead over a flag's
// length; the one joiner of a line that ends it looks back to the line's start and ahead over
// the blanks to the next line's first character. So no stretch of the text is read more than a
// few times.
bool has_secret_pair(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char joiner = text[i];
        if (joiner != '=' && joiner != ':') continue;
        std::size_t end = i;
        while (end > 0 && is_blank(text[end - 1]))
            --end;
        if (end > 0 && is_quote(text[end - 1])) {
            --end;
            while (end > 0 && text[end - 1] == '\\')
                --end;
        }
        std::size_t start = end;
        while (start > 0 && is_name_char(text[start - 1]))
            --start;
        if (start == end) continue;
        std::size_t before = start;
        while (before > 0 && is_blank(text[before - 1]))
            --before;
        PairPlace place{.after_semicolon = before == 0 || text[before - 1] == ';'};
        if (before > 0 && std::string_view(";,&").find(text[before - 1]) != std::string_view::npos)
            place.parted_by = text[before - 1];
        else if (joiner == '=' && before > 0 && before < start && !is_line_end(text[before - 1]))
            place.parted_by = ' ';
        const std::size_t value = past_blanks(text, i + 1);
        const bool holds = joiner == ':' && value < text.size() && is_line_end(text[value])
                               ? holds_value_below(text, value, column(text, start))
                               : holds_value(text, value, place);
        if (holds && is_secret_pair_name(text.substr(start, end - start), joiner)) return true;
    }
    return false;
}

// ---- Addresses ----------------------------------------------------------------------------------

bool is_http(std::string_view scheme) {
    const std::string lower = scheme.size() <= 5 ? ascii_lower(scheme) : std::string();
    return lower == "http" || lower == "https";
}

// Whether the user information that runs from `start` to `at` holds a password: "user:password".
bool holds_password(std::string_view word, std::size_t start, std::size_t at) {
    const auto colon = word.substr(start, at - start).find(':');
    return colon != std::string_view::npos && start + colon + 1 < at;
}

// The addresses of one word (a text without white space) with a password in their user
// information.
// - Any scheme but http and https ("mongodb://", "redis://", "amqp://"...): the user information
//   runs to the last "@" of the word, whatever it holds ("mongodb://acct:4711/Cd==@host"). The
//   first such address has the longest, so it alone is read.
// - http and https: where `UserInfoReader` says it ends, read to the end of the word, past any
//   later "://" ("https://user:pa://ss@host").
// The "://" are read from the left, and one reader reads every http and https address of the
// word, so the word is read once however many it holds.
bool word_has_url_password(std::string_view word) {
    const auto last_at = word.rfind('@');
    if (last_at == std::string_view::npos) return false;
    UserInfoReader reader(word);
    bool other_scheme_read = false;
    for (auto mark = word.find("://"); mark != std::string_view::npos;
         mark = word.find("://", mark + 3)) {
        const std::size_t start = mark + 3;
        if (last_at < start) return false;
        std::size_t scheme = mark;
        while (scheme > 0 && is_scheme_char(word[scheme - 1]))
            --scheme;
        if (!is_http(word.substr(scheme, mark - scheme))) {
            if (!other_scheme_read && holds_password(word, start, last_at)) return true;
            other_scheme_read = true;
            continue;
        }
        if (const auto size = reader.size_at(start);
            size && holds_password(word, start, start + *size)) {
            return true;
        }
    }
    return false;
}

bool has_url_password(std::string_view value) {
    constexpr std::string_view kWhiteSpace = " \t\r\n";
    for (std::size_t start = 0; start < value.size();) {
        const auto end = std::min(value.find_first_of(kWhiteSpace, start), value.size());
        if (word_has_url_password(value.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

// ---- Whole values -------------------------------------------------------------------------------

// Parts of a value that carry a secret wherever they stand: a SAS, a bearer token, a private key.
constexpr std::string_view kSecretMarkers[] = {"sharedaccesssignature", "bearer ",
                                               "private key-----"};

bool is_token_char(char c) {
    return is_letter_or_digit(c) || c == '+' || c == '/' || c == '=' || c == '_' || c == '-' ||
           c == '.' || c == '~';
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

// Basic credentials: "Basic " and one word of token characters (the encoded "user:password").
bool is_basic_credential(std::string_view lower) {
    if (!lower.starts_with("basic ")) return false;
    const std::string_view rest = trim(lower.substr(6));
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), is_token_char);
}

// A text that carries a secret by what it is made of, read as text: a marker, Basic credentials,
// a long token, an address with a password or a pair under a secret name.
bool has_secret_text(std::string_view text) {
    const std::string lower = ascii_lower(text);
    return contains_any(lower, kSecretMarkers) || is_basic_credential(lower) ||
           is_long_token(text) || has_url_password(text) || has_secret_pair(text);
}

// Whether the JSON value at the cursor holds, at any depth, a member under a secret name with a
// value in it (a non-blank string, a number, or an object or an array holding one; under a
// secret name, `secret`, any of them counts), or a string that carries a secret as a text does.
// The nesting is as deep as the reader lets a document be. Once it has found a secret it leaves
// the cursor where it is.
bool holds_secret_json(records::Cursor& cursor, bool secret) {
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
                if (holds_secret_json(cursor, member_secret)) return true;
            }
            cursor.next();
            return false;
        case TokenKind::String:
            if (trim(token.text).empty()) return false;
            return secret || has_secret_text(token.text);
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

// A JSON object or array is read by its members and strings; anything else, a text that only
// looks like JSON ("{'password': 'x'}", a trailing comma) included, as text.
bool has_secret_value(std::string_view value) {
    if ((value.starts_with('{') || value.starts_with('[')) && !records::json_text_error(value)) {
        records::Cursor cursor(value);
        return holds_secret_json(cursor, false);
    }
    return has_secret_text(value);
}

}  // namespace

bool is_secret_setting(std::string_view name, std::string_view value) {
    const std::string_view trimmed = trim(value);
    if (trimmed.empty() || is_flag(trimmed) || azure::parse_key_vault_reference(trimmed)) {
        return false;
    }
    return has_secret_name(name) || has_secret_value(trimmed);
}

}  // namespace zolm::features
