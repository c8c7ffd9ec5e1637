#include "features/secrets/forms/names.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "base/text.hpp"
#include "features/secrets/forms/byte_index.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/named_kinds.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/tokens.hpp"

namespace zolm::features::secret_forms {

namespace {

// Words in small letters, looked for in a text by their first or last letter: a word is compared
// only where its letter stands, in any letter case, so a name is read once whatever the number
// of words.
template <std::size_t N>
class WordList {
  public:
    constexpr explicit WordList(const std::array<std::string_view, N>& words) : words_(words) {
        for (std::size_t k = 0; k < N; ++k) {
            starting_.add(words_[k].front(), k);
            ending_.add(words_[k].back(), k);
        }
    }

    // The first of the words that starts at `at`, in any letter case; empty where none does.
    std::string_view at(std::string_view text, std::size_t at) const {
        const std::string_view rest = text.substr(at);
        std::string_view found;
        any_of(starting_, rest.front(), [&](std::string_view word) {
            if (rest.size() < word.size() || !equals_lower(rest.substr(0, word.size()), word))
                return false;
            found = word;
            return true;
        });
        return found;
    }

    // Whether one of the words stands anywhere in the text, in any letter case.
    bool occurs_in(std::string_view text) const {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (may_start(text[i]) && !at(text, i).empty()) return true;
        }
        return false;
    }

    // Whether one of the words starts with the letter, in any letter case.
    bool may_start(char c) const { return !Index::none(starting_[lower_char(c)]); }

    // Whether the text is one of the words, in any letter case.
    bool holds(std::string_view text) const {
        return !text.empty() && any_of(starting_, text.front(), [&](std::string_view word) {
            return equals_lower(text, word);
        });
    }

    // Whether `test` holds for one of the words that the text ends in, in any letter case.
    template <typename Test>
    bool any_ending(std::string_view text, Test test) const {
        return !text.empty() && any_of(ending_, text.back(), [&](std::string_view word) {
            return ends_in_lower(text, word) && test(word);
        });
    }

  private:
    using Index = ByteIndex<N>;

    // Whether `test` holds for one of the words that `by_letter` files under the letter `c`, in
    // their order.
    template <typename Test>
    bool any_of(const Index& by_letter, char c, Test test) const {
        return Index::any_of(by_letter[lower_char(c)],
                             [&](std::size_t k) { return test(words_[k]); });
    }

    std::array<std::string_view, N> words_;
    Index starting_;  // the words that start with the letter
    Index ending_;    // the words that end in the letter
};

// How a secret word may stand in a name.
enum class Stands {
    // Only as a whole word of the name: inside a longer word it is ordinary ("pin" in "Spinner" or
    // "Shipping", "auth" in "Authority", "cert" in "Certainty", "sas" in "Kansas", "pat" in
    // "Pattern", "cred" in "Incredible"). A word written in capitals that ends in one is a name run
    // together ("BLOBSAS", "SSLCERT").
    AsWord,
    // As a whole word, or at the end of a word, whatever its letter case: a name run together
    // ("DBPASS", "dbpass", "SmtpPass", "rootpw", "dbcreds"), but for the ordinary words that end
    // so ("Compass", "bypass": `kOrdinaryEnds`). Inside a word it is ordinary ("Passenger").
    AsWordOrWordEnd,
    // Wherever it stands in a word, also where the name runs words together ("dbpassword",
    // "hmac_keyval", "AESKEYHEX", "CONNECTIONSTRING"). A blank stands for the break between two
    // words ("ConnectionString", "CONNECTION_STRING").
    Anywhere,
};

struct SecretWord {
    std::string_view text;
    Stands stands;
};

// The words that name a secret: credentials, keys and what makes them (a salt, a seed phrase), and
// one-time codes, whose values are short ("otp", "cvv", "smsCode", "2FA_CODE"), in English,
// German ("Passwort", "KENNWORT") and other languages ("SENHA", "Contraseña").
constexpr SecretWord kSecretWords[] = {
    {"pass", Stands::AsWordOrWordEnd},
    {"pw", Stands::AsWordOrWordEnd},
    {"pin", Stands::AsWord},
    {"cert", Stands::AsWord},
    {"certificate", Stands::AsWord},
    {"salt", Stands::AsWord},
    {"auth", Stands::AsWord},
    {"sig", Stands::AsWord},
    {"sas", Stands::AsWord},
    {"pat", Stands::AsWord},
    {"pfx", Stands::AsWord},
    {"psk", Stands::AsWord},
    {"otp", Stands::AsWord},
    {"totp", Stands::AsWord},
    {"cvv", Stands::AsWord},
    {"cvc", Stands::AsWord},
    {"authorization", Stands::AsWord},
    {"signature", Stands::AsWord},
    {"cred", Stands::AsWord},
    {"creds", Stands::AsWordOrWordEnd},
    {"password", Stands::Anywhere},
    {"passwd", Stands::Anywhere},
    {"passphrase", Stands::Anywhere},
    {"passcode", Stands::Anywhere},
    {"passwort", Stands::Anywhere},
    {"kennwort", Stands::Anywhere},
    {"pwd", Stands::Anywhere},
    {"pswd", Stands::Anywhere},
    {"secret", Stands::Anywhere},
    {"token", Stands::Anywhere},
    {"credential", Stands::Anywhere},
    {"assertion", Stands::Anywhere},
    {"connectionstring", Stands::Anywhere},
    {"connection string", Stands::Anywhere},
    {"key", Stands::Anywhere},
    {"hmac", Stands::Anywhere},
    {"mnemonic", Stands::Anywhere},
    {"seedphrase", Stands::Anywhere},
    {"seed phrase", Stands::Anywhere},
    {"mfacode", Stands::Anywhere},
    {"mfa code", Stands::Anywhere},
    {"smscode", Stands::Anywhere},
    {"sms code", Stands::Anywhere},
    {"verificationcode", Stands::Anywhere},
    {"verification code", Stands::Anywhere},
    // "2FA": the name's words part "2" from "fa", and the blank after "fa" keeps "2Factor" out.
    {"2 fa ", Stands::Anywhere},
    // A password or a key in other languages: Portuguese, Spanish, French, Dutch, Swedish,
    // Polish, Finnish, Turkish ("SENHA", "CONTRASENA", "CLAVE", "MOT_DE_PASSE", "MDP",
    // "WACHTWOORD", "LOSENORD", "HASLO", "SALASANA", "SIFRE", "PAROL", "CHAVE_API"). A name is
    // also read with its letters' marks left out (`with_base_letters`: "HASŁO", "şifre"); as
    // spelled, a letter beyond ASCII parts its words, so "CONTRASEÑA" is "contrase" and "a", and
    // "LÖSENORD" is "l" and "senord".
    {"senha", Stands::AsWordOrWordEnd},
    {"contrasena", Stands::AsWordOrWordEnd},
    {"contrase", Stands::AsWordOrWordEnd},
    {"clave", Stands::AsWordOrWordEnd},
    {"chave", Stands::AsWordOrWordEnd},
    {"mot de passe", Stands::Anywhere},
    {"motdepasse", Stands::Anywhere},
    {"mdp", Stands::AsWord},
    {"wachtwoord", Stands::Anywhere},
    {"losenord", Stands::AsWordOrWordEnd},
    {"senord", Stands::AsWord},
    {"haslo", Stands::AsWordOrWordEnd},
    {"salasana", Stands::AsWordOrWordEnd},
    {"sifre", Stands::AsWordOrWordEnd},
    {"parol", Stands::AsWordOrWordEnd},
};

// Words that name a secret as a name's last word only: an Erlang node's cookie ("RELEASE_COOKIE",
// "ERLANG_COOKIE") or a request's cookies ("Cookie", "Set-Cookie"), and "sk", a secret key as
// payment services abbreviate it ("STRIPE_SK"). Followed by another word they name a setting of
// their own ("CookieName", "SessionCookieSameSite", "COOKIE_EXPIRATION_TIME", "SK_REGION").
constexpr WordList kSecretLastWords(std::to_array<std::string_view>({"cookie", "sk"}));

// Ordinary words that hold a secret word that may stand anywhere, taken out of a name before it is
// searched: words that end like a key ("ChaosMonkey", "HotkeyMap") or begin like one ("Keyboard",
// "SearchKeyword", "CassandraKeyspace", "KEYCLOAK_URL": an identity server), a Key Vault
// ("KeyVaultName", "KEY_VAULT_URI": they name the vault, whose secrets a setting only reaches
// through a reference), and a tokenizer ("SearchTokenizer": the part of a search index that cuts
// a text into words).
constexpr auto kOrdinaryWordTexts = std::to_array<std::string_view>(
    {"monkey", "donkey", "turkey", "hockey", "jockey", "whiskey", "hotkey", "turnkey", "keyboard",
     "keynote", "keypad", "keystroke", "keyword", "keyspace", "keycloak", "keyvault", "key vault",
     "tokenizer", "secretary", "secretariat",
     // Keys that are no credential: where a record is stored or sorted, where a message is routed,
     // an object's name in a bucket, a key a page or an app publishes ("RecaptchaSiteKey",
     // "StripePublishableKey", an assembly's "PublicKeyToken"), a request's idempotency key, the
     // name of a template's parameter ("ParameterKey", beside its "ParameterValue"). The blank
     // before a word keeps it from ending another ("website key").
     " partition key", "partitionkey", " sort key", " row key", " range key", " routing key",
     "routingkey", " object key", " site key", " publishable key", "publishablekey",
     " public key token", "publickeytoken", " public key", " idempotency key", "idempotencykey",
     " foreign key", " parameter key", "parameterkey"});
constexpr WordList kOrdinaryWords(kOrdinaryWordTexts);

// Ordinary words that end in a secret word that may end a word (`Stands::AsWordOrWordEnd`), or in
// capitals in one that stands as a word: a word that ends in one of them holds no secret word
// ("Compass", "BYPASS", "Encompass", "KANSAS", "CONCERT", "SGX_ENCLAVE", "Autoclave").
constexpr std::string_view kOrdinaryEnds[] = {
    "compass",   "bypass", "overpass", "underpass", "trespass",  "surpass", "impass",
    "multipass", "kansas", "concert",  "enclave",   "autoclave", "conclave"};

// The last words of names that say what kind of value they hold (`names_secret`), each also with
// an "s" after it ("AuthProviders", "TokenUrls", "AuthRedirectUris").
constexpr WordList kKindWords(std::to_array<std::string_view>(
    {"type",     "provider",    "uri",       "url",       "path",      "file",       "directory",
     "hours",    "minutes",     "seconds",   "days",      "ttl",       "duration",   "lifetime",
     "expiry",   "expiration",  "period",    "interval",  "timeout",   "time",       "skew",
     "id",       "clientid",    "tenantid",  "tenant",    "name",      "mode",       "method",
     "enabled",  "version",     "region",    "domain",    "hint",      "length",     "size",
     "count",    "digits",      "attempts",  "iteration", "algorithm", "hasher",     "complexity",
     "policy",   "permission",  "scope",     "role",      "level",     "thumbprint", "subject",
     "header",   "issuer",      "audience",  "authority", "instance",  "endpoint",   "callback",
     "scheme",   "mechanism",   "source",    "action",    "refresh",   "convention", "format",
     "option",   "param",       "parameter", "json",      "template",  "prefix",     "column",
     "store",    "location",    "ref",       "reference", "commit",    "sha",        "digest",
     "checksum", "fingerprint", "serial",    "nonce",     "disabled",  "required",   "rounds",
     "cache",    "class",       "module",    "date",      "usage",     "delimiter",  "separator",
     "alias",    "filter",      "database",  "host",      "server",    "address",    "service",
     "realm",    "redirect",    "origin",    "port",      "protocol",  "strategy",   "page",
     "accessor", "use"}));

// The last words of names that say they hold a digest, a revision or a tag, which say so only where
// the name holds no secret word: a value of hex digits under one is no key ("GIT_HASH",
// "SCM_REV", "ContentMd5", "ImageTag"), but a password's hash is a password's stand-in
// ("ADMIN_PASSWORD_HASH").
constexpr WordList kDigestWords(std::to_array<std::string_view>({"hash", "rev", "revision", "tag",
                                                                 "md5"}));

// The last words of names that say they hold a digest of something, which a digest's shape under
// them shows whatever else it reads as (`names_digest`).
constexpr WordList kDigestKindWords(std::to_array<std::string_view>(
    {"hash", "rev", "revision", "tag", "md5", "sha", "digest", "checksum", "commit", "fingerprint",
     "thumbprint", "serial", "nonce"}));

// Two last words that say what kind of value a name holds, though the last alone names a secret:
// an authorization by claims, which says what groups and apps may sign in
// ("WEBSITE_AUTH_AAD_CLAIMS_AUTHORIZATION").
constexpr std::pair<std::string_view, std::string_view> kKindPhrases[] = {
    {"claims", "authorization"},
    {"expires", "on"},
    {"expires", "at"},
    {"serial", "number"},
};

// The text of a secret word up to its first break ("connection" of "connection string").
constexpr std::string_view first_word(std::string_view text) {
    return text.substr(0, text.find(' '));
}

// Whether the k-th secret word gives a piece of which every secret name holds one in some letter
// case, as it is written: its first word, where that holds no other secret word's first word and
// stands earlier in none ("pw" for "pwd", "sig" for "signature", "cred" for "credential",
// "connection" for "connection string" and "connectionstring"). Most names of a value hold no
// piece, and are let go without being read word by word.
constexpr bool gives_piece(std::size_t k) {
    const std::string_view piece = first_word(kSecretWords[k].text);
    for (std::size_t other = 0; other < std::size(kSecretWords); ++other) {
        const std::string_view other_piece = first_word(kSecretWords[other].text);
        if ((other < k && other_piece == piece) ||
            (other_piece.size() < piece.size() &&
             piece.find(other_piece) != std::string_view::npos))
            return false;
    }
    return true;
}

// Whether the k-th secret word may stand anywhere in a name.
constexpr bool stands_anywhere(std::size_t k) {
    return kSecretWords[k].stands == Stands::Anywhere;
}

// The secret words that `Keep` keeps, or their first words (`first_words`), in their order.
template <bool (*Keep)(std::size_t), bool first_words>
constexpr auto secret_words_kept() {
    constexpr std::size_t kCount = [] {
        std::size_t count = 0;
        for (std::size_t k = 0; k < std::size(kSecretWords); ++k)
            count += Keep(k) ? 1 : 0;
        return count;
    }();
    std::array<std::string_view, kCount> kept{};
    std::size_t next = 0;
    for (std::size_t k = 0; k < std::size(kSecretWords); ++k) {
        if (Keep(k))
            kept[next++] = first_words ? first_word(kSecretWords[k].text) : kSecretWords[k].text;
    }
    return kept;
}

// Whether the k-th secret word stands as a whole word (or at a word's end), not anywhere.
constexpr bool stands_as_word(std::size_t k) {
    return kSecretWords[k].stands != Stands::Anywhere;
}

// Whether the k-th secret word may end a word in any letter case.
constexpr bool may_end_word(std::size_t k) {
    return kSecretWords[k].stands == Stands::AsWordOrWordEnd;
}

// Every secret word.
constexpr bool any_secret_word(std::size_t) {
    return true;
}

// Whether an ordinary word may touch a letter of the k-th secret word where that stands as a
// whole word of a name, between blanks: some placing of the ordinary word over one of its letters
// or more agrees with " word " wherever the two meet ("key" in " partition key", "monkey" over
// "key"; nothing touches "password").
constexpr bool ordinary_word_may_touch(std::size_t k) {
    const std::string_view word = kSecretWords[k].text;
    const auto padded = [&](std::size_t at) {
        return at == 0 || at > word.size() ? ' ' : word[at - 1];
    };
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(word.size());
    for (const std::string_view ordinary : kOrdinaryWordTexts) {
        const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(ordinary.size());
        // The ordinary word placed from `start` of " word ", over one of its letters at least,
        // compared where the two meet only.
        for (std::ptrdiff_t start = 2 - length; start <= size; ++start) {
            const std::ptrdiff_t last = std::min(length, size + 2 - start);
            bool agrees = true;
            for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, -start); j < last && agrees; ++j)
                agrees = ordinary[static_cast<std::size_t>(j)] ==
                         padded(static_cast<std::size_t>(start + j));
            if (agrees) return true;
        }
    }
    return false;
}

// Whether the k-th secret word may stand anywhere and no ordinary word touches it where it stands
// as a whole word: such a word of a name makes it a secret name whatever the name's other words
// are ("password", "pwd"; not "key", which " sort key" may hold). Each word's verdict is worked
// out by a compile-time evaluation of its own, as a compiler bounds the steps of each.
template <std::size_t k>
constexpr bool kStandsClear = stands_anywhere(k) && !ordinary_word_may_touch(k);

template <std::size_t... k>
constexpr std::array<bool, sizeof...(k)> clear_words(std::index_sequence<k...>) {
    return {kStandsClear<k>...};
}

constexpr auto kClearWords = clear_words(std::make_index_sequence<std::size(kSecretWords)>());

constexpr bool stands_clear(std::size_t k) {
    return kClearWords[k];
}

constexpr WordList kSecretPieces(secret_words_kept<gives_piece, true>());
constexpr WordList kSecretClearWords(secret_words_kept<stands_clear, false>());
constexpr WordList kSecretWordsAnywhere(secret_words_kept<stands_anywhere, false>());
constexpr WordList kSecretWholeWords(secret_words_kept<stands_as_word, false>());
constexpr WordList kSecretWordEnds(secret_words_kept<may_end_word, false>());
constexpr WordList kAllSecretWords(secret_words_kept<any_secret_word, false>());

// Whether the lower-cased text holds a secret word that may stand anywhere.
bool holds_secret_part(std::string_view lower) {
    return kSecretWordsAnywhere.occurs_in(lower);
}

// Whether a lower-cased word of a name is a secret word that stands as a whole word.
bool is_secret_word(std::string_view lower_word) {
    return kSecretWholeWords.holds(lower_word);
}

bool may_name_secret(std::string_view name) {
    return kSecretPieces.occurs_in(name);
}

// A lower-cased word that ends in a secret word that stands as a whole word, longer than it: a
// name run together. Any word so for the secret words that may end a word ("dbpass", "rootpw",
// "DBCREDS"; not "compass" nor "bypass"), a word in capitals (`capitals`) for the others
// ("BLOBSAS", "SSLCERT").
bool ends_in_secret_word(std::string_view lower_word, bool capitals) {
    const auto longer = [&](std::string_view word) { return lower_word.size() > word.size(); };
    const bool ends_so = capitals ? kSecretWholeWords.any_ending(lower_word, longer)
                                  : kSecretWordEnds.any_ending(lower_word, longer);
    return ends_so && std::none_of(std::begin(kOrdinaryEnds), std::end(kOrdinaryEnds),
                                   [&](std::string_view w) { return lower_word.ends_with(w); });
}

// Whether the lower-cased text holds a secret word that may stand anywhere in what is left of it
// once the ordinary words are taken out, each in one pass from the left and left as a blank.
bool holds_secret_part_past_ordinary_words(std::string_view lower) {
    if (!kOrdinaryWords.occurs_in(lower)) return holds_secret_part(lower);
    std::string text;
    text.reserve(lower.size());
    std::size_t kept = 0;  // where the stretch not yet copied starts
    for (std::size_t i = 0; i < lower.size();) {
        const std::string_view ordinary =
            kOrdinaryWords.may_start(lower[i]) ? kOrdinaryWords.at(lower, i) : std::string_view();
        if (ordinary.empty()) {
            ++i;
            continue;
        }
        text.append(lower, kept, i - kept);
        text += ' ';
        i += ordinary.size();
        kept = i;
    }
    text.append(lower, kept);
    return holds_secret_part(text);
}

// What parts the words of a plain name: "-", "_", ".", ":" or "/".
bool parts_plain_words(char c) {
    return c == '-' || c == '_' || c == '.' || c == ':' || c == '/';
}

// A word of a plain name: letters alone or digits alone.
bool is_plain_word(std::string_view word) {
    return !word.empty() &&
           (std::all_of(word.begin(), word.end(), is_letter) ||
            std::all_of(word.begin(), word.end(), is_digit)) &&
           !is_token_word(word);
}

// The name with its percent escapes decoded where it has any ("api%5Fkey"), kept in `decoded`.
std::string_view decoded_name(std::string_view name, std::string& decoded) {
    if (name.find('%') == std::string_view::npos) return name;
    decoded = percent_decode(name);
    return decoded;
}

// The base letters of U+00C0 to U+017F (Latin-1's letters and Latin Extended-A), each in its
// letter's case ("L" for "Ł", "s" for "ş"); a blank for what has none ("Æ", "×", "ß").
constexpr std::string_view kBaseLetters =
    "AAAAAA CEEEEIIIIDNOOOOO OUUUUY  aaaaaa ceeeeiiiidnooooo ouuuuy y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi  JjKk LlLlLlL"
    "lLlNnNnNn   OoOoOo  RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz ";
constexpr char32_t kFirstWithBaseLetter = 0xC0;
static_assert(kBaseLetters.size() == 0x180 - kFirstWithBaseLetter);

// The name with each letter that has a base letter (`kBaseLetters`) written as that letter, and
// combining marks (U+0300 to U+036F) left out, in `with_base`: "HASŁO" reads as "HASLO". Every
// other byte is kept. The name itself where it holds no byte beyond ASCII.
std::string_view with_base_letters(std::string_view name, std::string& with_base) {
    if (is_ascii_text(name)) return name;
    with_base.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0U;
        if (lead < 0xC0 || lead > 0xDF || (next & 0xC0) != 0x80) {
            with_base += name[i];
            continue;
        }
        const char32_t code = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
        const std::size_t letter = code - kFirstWithBaseLetter;
        if (code >= 0x300 && code <= 0x36F) {
            ++i;
        } else if (code >= kFirstWithBaseLetter && letter < kBaseLetters.size() &&
                   kBaseLetters[letter] != ' ') {
            with_base += kBaseLetters[letter];
            ++i;
        } else {
            with_base += name[i];
        }
    }
    return with_base;
}

// Whether a name, percent escapes decoded, is "code". Kept out of line, with the room it decodes
// into, as `is_code` is asked of every pair's name and lets most go before.
[[gnu::noinline]] bool decodes_to_code(std::string_view name) {
    std::string decoded;
    return equals_lower(decoded_name(name, decoded), "code");
}

// Whether a pair's name, percent escapes decoded, is "code": a Function address's key before "=".
bool is_code(std::string_view name) {
    // "code" is 12 characters at most however it is escaped ("%63%6F%64%65"), and starts with a
    // "c" or an escape: most names are told at their first character.
    if (name.empty() || name.size() > 12 || (lower_char(name[0]) != 'c' && name[0] != '%'))
        return false;
    return decodes_to_code(name);
}

// Whether letters are in one case, or are capitalised words of three letters or more each run
// together ("AuthenticationFailed"; not "KyWqMLqOSbv", as random text changes case). Unlike a
// written word (`is_written_word`), "Ab" is none. No letters at all pass (a code of digits alone).
bool is_one_case_or_capitalised_words(std::string_view letters) {
    if (std::all_of(letters.begin(), letters.end(), is_upper) ||
        std::all_of(letters.begin(), letters.end(), is_lower))
        return true;
    for (std::size_t start = 0; start < letters.size();) {
        if (!is_upper(letters[start])) return false;
        const std::size_t end = run_end(letters, start + 1, is_lower);
        if (end - start < 3) return false;
        start = end;
    }
    return true;
}

// The most digits a code's word ends in: a code of 32 bits ("7000215").
constexpr std::size_t kLongestCodeNumber = 10;

// A word of a code: letters in one case or capitalised words (`is_one_case_or_capitalised_words`)
// then digits ("SUMMER2025"), or digits alone ("7000215"), or digits then capitals, as a postal
// code ("1012AB"); at most `kLongestCodeNumber` digits.
bool is_code_word(std::string_view word) {
    const std::size_t letters = run_end(word, 0, is_letter);
    const std::size_t digits = run_end(word, letters, is_digit) - letters;
    if (letters == 0 && digits > 0 && digits <= kLongestCodeNumber &&
        run_end(word, digits, is_upper) == word.size())
        return true;
    return !word.empty() && letters + digits == word.size() && digits <= kLongestCodeNumber &&
           is_one_case_or_capitalised_words(word.substr(0, letters));
}

// A code as people write one: at most `kLongestPlainName` characters, words of a code
// (`is_code_word`) parted by "-", "_", "." or a blank ("1012 AB").
bool reads_as_code(std::string_view value) {
    if (value.empty() || value.size() > kLongestPlainName) return false;
    for (std::size_t start = 0;;) {
        std::size_t end = start;
        while (end < value.size() && value[end] != '-' && value[end] != '_' && value[end] != '.' &&
               value[end] != ' ')
            ++end;
        if (!is_code_word(value.substr(start, end - start))) return false;
        if (end == value.size()) return true;
        start = end + 1;
    }
}

}  // namespace

// A name with a secret word that stands as a whole word as one of its words (or at the end of one:
// `ends_in_secret_word`), or with one that may stand anywhere in what is left of its words once the
// ordinary words are taken out. A word ends at anything but a letter or a digit ("_", "-", ".",
// ":", "__") and where `starts_name_part` starts the next ("dbPassword", "JWTSigning" is "jwt" and
// "signing"). The words are searched lower-cased and joined by blanks, with a blank before the
// first and after the last.
bool has_secret_name(std::string_view name) {
    if (!may_name_secret(name)) return false;
    // At most a blank before each character and one after the last, written as they come: on
    // the stack for the names that settings and pairs have, else on the heap.
    constexpr std::size_t kShortJoined = 256;
    std::array<char, kShortJoined> short_joined;
    std::unique_ptr<char[]> long_joined;
    if (2 * name.size() + 2 > kShortJoined)
        long_joined = std::make_unique_for_overwrite<char[]>(2 * name.size() + 2);
    char* const joined = long_joined ? long_joined.get() : short_joined.data();
    std::size_t size = 0;  // of `joined` written
    joined[size++] = ' ';
    std::size_t word_start = size;
    bool small = false;    // the word has a small letter
    bool capital = false;  // the word has a capital
    // Ends the word being read, the blank after it written; true when it is a secret word.
    auto end_word = [&] {
        if (size == word_start) return false;
        const std::string_view word(joined + word_start, size - word_start);
        const bool secret = is_secret_word(word) || kSecretClearWords.holds(word) ||
                            ends_in_secret_word(word, capital && !small);
        joined[size++] = ' ';
        word_start = size;
        small = capital = false;
        return secret;
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!is_letter_or_digit(c)) {
            if (end_word()) return true;
            continue;
        }
        if (size > word_start && starts_name_part(name, i) && end_word()) return true;
        small |= is_lower(c);
        capital |= is_upper(c);
        joined[size++] = lower_char(c);
        // A small letter after a small letter starts no word: a run of them is copied at once.
        while (is_lower(c) && i + 1 < name.size() && is_lower(name[i + 1]))
            joined[size++] = name[++i];
    }
    if (end_word()) return true;
    return holds_secret_part_past_ordinary_words({joined, size});
}

// A name such as a setting or a region has: at most `kLongestPlainName` characters that start
// with a letter, words of letters alone or of digits alone parted by "-", "_", ".", ":" or "/"
// ("FeatureFlag", "Orders:Db:Host", "orders-01"), none of them with the make of a token
// (`is_token_word`).
bool is_plain_name(std::string_view value) {
    if (value.empty() || value.size() > kLongestPlainName || !is_letter(value[0])) return false;
    std::size_t word_start = 0;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i < value.size() && !parts_plain_words(value[i])) continue;
        if (!is_plain_word(value.substr(word_start, i - word_start))) return false;
        word_start = i + 1;
    }
    return true;
}

namespace {

// Plain names parted by single blanks ("West Europe").
bool is_plain_words(std::string_view value) {
    for (std::size_t start = 0;;) {
        const std::size_t blank = std::min(value.find(' ', start), value.size());
        if (!is_plain_name(value.substr(start, blank - start))) return false;
        if (blank == value.size()) return true;
        start = blank + 1;
    }
}

// Whether a word says what kind of value a name holds (`kKindWords`), an "s" after the kind word
// allowed, where `may_follow` takes what stands before the kind word in the word ("" where the word
// is the kind word).
template <typename Before>
bool says_kind(std::string_view word, Before may_follow) {
    const auto ends_in_kind = [&](std::string_view text) {
        return kKindWords.any_ending(text, [&](std::string_view kind) {
            return may_follow(text.substr(0, text.size() - kind.size()));
        });
    };
    return ends_in_kind(word) || (word.size() > 1 && lower_char(word.back()) == 's' &&
                                  ends_in_kind(word.substr(0, word.size() - 1)));
}

// The name before its last word (`last_name_word`), and the separators before that.
std::string_view before_last_word(std::string_view name, std::string_view last) {
    return name.substr(0, static_cast<std::size_t>(last.data() - name.data()));
}

// Whether a name's last word says what kind of value the name holds: a kind word, or one that a
// secret word runs into ("sharedaccesskeyname", "TOKENENDPOINT", "keyid"); or its last two words
// are a kind phrase (`kKindPhrases`).
bool last_words_say_kind_of_value(std::string_view name, std::string_view last) {
    if (says_kind(last, [](std::string_view before) {
            return before.empty() ||
                   kAllSecretWords.any_ending(before, [](std::string_view) { return true; });
        })) {
        return true;
    }
    const std::string_view word_before = last_name_word(before_last_word(name, last));
    return std::any_of(std::begin(kKindPhrases), std::end(kKindPhrases), [&](const auto& phrase) {
        return equals_lower(word_before, phrase.first) && equals_lower(last, phrase.second);
    });
}

// Whether the name sets the level of a logging category, whatever the category's words
// ("AzureFunctionsJobHost__logging__logLevel__Function.Auth", "Logging:LogLevel:Microsoft"): its
// words hold "log" and "level" one after the other, or "loglevel". Read from the end, word by
// word.
bool names_log_level(std::string_view name) {
    std::string_view later;  // the word after the one being read
    for (std::string_view rest = name;;) {
        const std::string_view word = last_name_word(rest);
        if (word.empty()) return false;
        if (equals_lower(word, "loglevel") ||
            (equals_lower(word, "log") && equals_lower(later, "level")))
            return true;
        later = word;
        rest = before_last_word(rest, word);
    }
}

// Whether the name ends in the id of a secret that is the credential itself, as HashiCorp Vault's
// AppRole names it ("VAULT_SECRET_ID", "app-role.secret-id", "secretId"): "id" says a kind of
// value only where the words before it do not say secret. A role's, a client's and a key's id
// name no secret, and neither does a client secret's id ("ClientSecretId"), which names the
// secret it stands for.
bool names_secret_id(std::string_view name, std::string_view last) {
    std::string_view rest = before_last_word(name, last);
    if (equals_lower(last, "id")) {
        const std::string_view secret = last_name_word(rest);
        if (!equals_lower(secret, "secret")) return false;
        rest = before_last_word(rest, secret);
    } else if (!equals_lower(last, "secretid")) {
        return false;
    }
    return !equals_lower(last_name_word(rest), "client");
}

}  // namespace

std::string_view last_name_word(std::string_view name) {
    std::size_t end = name.size();
    while (end > 0 && !is_letter_or_digit(name[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && is_letter_or_digit(name[start - 1]) &&
           (start == end || !starts_name_part(name, start))) {
        --start;
        // A small letter after a small letter starts no word: a run of them is passed at once.
        while (start > 0 && is_lower(name[start - 1]) && is_lower(name[start]))
            --start;
    }
    return name.substr(start, end - start);
}

namespace {

// Whether a name, its escapes decoded, names a secret as it is spelled (see `names_secret`).
bool names_secret_as_spelled(std::string_view text) {
    // Most names hold no secret word, and end in none that names a secret last: they are let go
    // before their last word is read.
    std::size_t end = text.size();
    while (end > 0 && !is_letter_or_digit(text[end - 1]))
        --end;
    const bool secret_word = has_secret_name(text);
    if (!secret_word &&
        !kSecretLastWords.any_ending(text.substr(0, end), [](std::string_view) { return true; }))
        return false;
    const std::string_view last = last_name_word(text);
    return (secret_word || kSecretLastWords.holds(last)) &&
           (!last_words_say_kind_of_value(text, last) || names_secret_id(text, last)) &&
           !names_log_level(text);
}

}  // namespace

bool names_secret(std::string_view name) {
    std::string decoded;
    const std::string_view text = decoded_name(name, decoded);
    if (names_secret_as_spelled(text)) return true;
    // Read again with its letters' marks left out ("HASŁO" as "HASLO"): either reading names it.
    std::string with_base;
    const std::string_view base = with_base_letters(text, with_base);
    return base.size() < text.size() && names_secret_as_spelled(base);
}

// The name's last word, and where that is digits the word before it with them ("Md5" of
// "ContentMd5", "Sha256" of "PackageSha256").
std::string_view last_word_and_number(std::string_view name, std::string_view last) {
    if (last.empty() || !std::all_of(last.begin(), last.end(), is_digit)) return last;
    const std::string_view word = last_name_word(before_last_word(name, last));
    return name.substr(static_cast<std::size_t>(word.data() - name.data()),
                       static_cast<std::size_t>(last.data() + last.size() - word.data()));
}

bool names_kind_of_value(std::string_view name, std::string_view last) {
    const std::string_view with_number = last_word_and_number(name, last);
    if (with_number.size() > last.size())
        last = with_number.substr(0, with_number.size() - last.size());
    return (says_kind(last, [](std::string_view) { return true; }) ||
            kDigestWords.any_ending(with_number, [](std::string_view) { return true; }) ||
            last_words_say_kind_of_value(name, last)) &&
           !names_app_id(name, last);
}

bool names_app_id(std::string_view name, std::string_view last) {
    return equals_lower(last, "appid") ||
           (equals_lower(last, "id") &&
            equals_lower(last_name_word(before_last_word(name, last)), "app"));
}

bool names_digest(std::string_view name, std::string_view last) {
    const std::string_view with_number = last_word_and_number(name, last);
    if (with_number.size() > last.size())
        last = with_number.substr(0, with_number.size() - last.size());
    return kDigestKindWords.any_ending(last, [](std::string_view) { return true; }) ||
           kDigestKindWords.any_ending(with_number, [](std::string_view) { return true; }) ||
           (equals_lower(last, "number") &&
            equals_lower(last_name_word(before_last_word(name, last)), "serial"));
}

bool is_key_alone(std::string_view name) {
    return equals_lower(name, "key");
}

bool is_plain_value(std::string_view value) {
    return value.size() <= kLongestPlainName && is_plain_words(value);
}

bool is_key_made_of_words(std::string_view value) {
    return is_plain_value(value) && holds_secret_part_past_ordinary_words(ascii_lower(value));
}

bool takes_plain_values(std::string_view name) {
    return is_key_alone(name) || is_code(name) ||
           (may_name_kind(name) && named_kind(name) != NamedKind::None);
}

bool is_secret_parameter_name(std::string_view name) {
    return is_code(name) || names_secret(name);
}

bool holds_plain_value(std::string_view name, std::string_view value) {
    if (is_code(name)) return reads_as_code(value);
    if (is_key_alone(name)) return is_plain_value(value);
    return is_of_named_kind(named_kind(name), value);
}

bool is_value_text_worth_hiding(std::string_view name, std::string_view value) {
    const std::string_view text = trim(value);
    return !text.empty() && !is_flag(text) && !is_placeholder(text) &&
           !holds_plain_value(name, text);
}

}  // namespace zolm::features::secret_forms
