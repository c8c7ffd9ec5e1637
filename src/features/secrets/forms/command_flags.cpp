#include "features/secrets/forms/command_flags.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/secret_rules.hpp"

namespace zolm::features::secret_forms {

namespace {

// The names of flags whose value is a secret though they hold no secret word: an Erlang node's
// cookie ("-setcookie <cookie>", as ERL_FLAGS and RabbitMQ's server arguments pass it).
constexpr std::string_view kSecretFlagNames[] = {"setcookie"};

// Whether a flag's name says its value is a secret: a secret name (`names_secret`) or one of
// `kSecretFlagNames`.
bool names_secret_flag(std::string_view flag) {
    return names_secret(flag) || is_flag_passing_secret(flag);
}

// Where the value that starts at `at` stands: inside its quotes when it starts with one that
// closes on its line ("'p ss'"), with the rest of its shell word ('it'\''s'), else up to the
// next white space.
Span value_place(std::string_view text, std::size_t at) {
    // Where the quoted part whose quote stands at `open` closes on its line; npos where it does not.
    const auto closing = [text](std::size_t open) {
        const char quote = text[open];
        const std::size_t close =
            run_end(text, open + 1, [quote](char c) { return c != quote && !is_line_end(c); });
        return close < text.size() && text[close] == quote ? close : std::string_view::npos;
    };
    if (!is_quote(text[at])) return {at, word_end(text, at)};
    std::size_t close = closing(at);
    if (close == std::string_view::npos) return {at, word_end(text, at)};
    // A shell word goes on past its closing quote with an escaped character or another quoted
    // part: 'it'\''s' is one word, "it's", as a shell writes a quote inside single quotes.
    for (std::size_t next = close + 1; next < text.size();) {
        if (text[next] == '\\' && next + 1 < text.size() && !is_line_end(text[next + 1])) {
            next += 2;
        } else if (text[next] == '\'' || text[next] == '"') {
            const std::size_t part_close = closing(next);
            if (part_close == std::string_view::npos) break;
            close = part_close;
            next = close + 1;
        } else {
            break;
        }
    }
    return {at + 1, close};
}

// Where the name of a flag starts when "-" or "--" and a letter stand at `at`, one past ASCII too
// (`option_name_start`, "--şifre"); npos where none stand.
std::size_t flag_name_start(std::string_view text, std::size_t at) {
    if (const std::size_t name = option_name_start(text, at); name != std::string_view::npos)
        return name;
    if (at == text.size() || text[at] != '-') return std::string_view::npos;
    const std::size_t name = at + 1 < text.size() && text[at + 1] == '-' ? at + 2 : at + 1;
    return starts_name_letter(text, name) ? name : std::string_view::npos;
}

// The verdicts of `names_secret` on the flags read last: a command line, or a text of many, names
// the same few flags again and again.
using FlagVerdicts = NameVerdicts<names_secret>;

// The value of the flag whose "-" starts at `at` and whose name starts at `name`
// (`flag_name_start`), where the flag is under a secret name (`names_secret_of` its name) and its
// value is worth hiding; none (an empty span) elsewhere.
template <typename NamesSecret>
Span flag_secret(std::string_view text, std::size_t at, std::size_t name,
                 NamesSecret names_secret_of) {
    const std::size_t name_end = name_run_end(text, name);
    std::size_t value = name_end;
    if (value < text.size() && text[value] == '=')
        ++value;
    else if (blank_size(text, value) > 0)
        value = past_blanks(text, value);
    else
        return {};
    if (value == text.size() || is_white_space_at(text, value) || text[value] == '-') return {};
    std::size_t value_end = value;
    while (value_end < text.size() && !is_white_space_at(text, value_end) &&
           value_end - value <= kLongestPlainName) {
        ++value_end;
    }
    const std::string_view word = without_quotes(text.substr(value, value_end - value));
    const std::string_view flag = text.substr(name, name_end - name);
    // The cheapest reading first: a switch ("--use-token=no") holds no secret, then most flags
    // name none, and only a secret flag's value is read for what it holds.
    if (is_flag(word) || !judge_entry(ValueName(flag, names_secret_of(flag)), Stands::Flag, word))
        return {};
    const Span place = value_place(text, value);
    // A flag that starts a quoted value ends with it: `"-setcookie abc"` holds "abc".
    if (at == 0 || !is_quote(text[at - 1]) || place.first != value) return place;
    return {value, std::min(text.substr(0, place.second).find(text[at - 1], value), place.second)};
}

// Whether a flag may start at `at`: at a word's start, or as a pair's value or a quoted one starts
// (`ERL_FLAGS="-setcookie ..."`).
bool starts_flag_word(std::string_view text, std::size_t at) {
    return starts_word(text, at) || text[at - 1] == '=' || is_quote(text[at - 1]);
}

// How a credential option's value holds its secret.
enum class Credential {
    // A user, ":" and a password: the password after the first ":" ("-u app:s3cret").
    UserAndPassword,
    // A token whole ("--oauth2-bearer eyJ...").
    Whole,
};

// The options of curl whose value is a credential, by their name after "-" or "--".
struct CredentialOption {
    std::string_view name;
    bool long_name;
    Credential holds;
};
constexpr CredentialOption kCredentialOptions[] = {
    {"u", false, Credential::UserAndPassword},   {"U", false, Credential::UserAndPassword},
    {"user", true, Credential::UserAndPassword}, {"proxy-user", true, Credential::UserAndPassword},
    {"oauth2-bearer", true, Credential::Whole},
};

// The secret of the credential option (`kCredentialOptions`) whose "-" starts at `at` and whose
// name starts at `name` (`flag_name_start`; an option's name starts with an ASCII letter), its value
// after blanks, "=" after a long name, or right after "-u" ("-uapp:s3cret"): the password after
// the user's first ":", or the token whole, inside the value's quotes; none (an empty span) where
// the option is none or its value holds no secret. A user and a password are read only where
// `curl()` says the command line is curl's: other tools take a user alone after "--user" or "-u"
// ("sqlcmd --user ops", "docker run -u 1000:1000").
template <typename Curl>
Span credential_option_secret(std::string_view text, std::size_t at, std::size_t name, Curl curl) {
    // Most flags' names start with a letter none of these options' does.
    if (std::ranges::none_of(kCredentialOptions, [c = text[name]](const CredentialOption& o) {
            return o.name[0] == c;
        }))
        return {};
    const bool long_name = name > at + 1;
    // The option whose name stands whole at `name`: no name's character follows it.
    const std::string_view option = text.substr(name);
    const auto* known = std::find_if(
        std::begin(kCredentialOptions), std::end(kCredentialOptions),
        [&](const CredentialOption& o) {
            return o.long_name == long_name && option.starts_with(o.name) &&
                   (option.size() == o.name.size() || !is_name_char(option[o.name.size()]));
        });
    std::size_t value = name;
    if (known != std::end(kCredentialOptions)) {
        value += known->name.size();
        if (long_name && value < text.size() && text[value] == '=')
            ++value;
        else if (blank_size(text, value) > 0)
            value = past_blanks(text, value);
        else
            return {};
    } else if (!long_name && (text[name] == 'u' || text[name] == 'U') && curl()) {
        known = std::begin(kCredentialOptions);  // curl's "-u" and its value run together
        value = name + 1;
    } else {
        return {};
    }
    if (value == text.size() || is_white_space_at(text, value) || text[value] == '-') return {};
    Span secret = value_place(text, value);
    if (known->holds == Credential::UserAndPassword) {
        if (!curl()) return {};
        const std::size_t colon = text.substr(secret.first, secret.second - secret.first).find(':');
        if (colon == std::string_view::npos) return {};
        secret.first += colon + 1;
    }
    const std::string_view word = text.substr(secret.first, secret.second - secret.first);
    return judge_entry(ValueName("password"), Stands::JudgedSecret, word) ? secret : Span{};
}

// The places of the 8 at `at` (past the text's first) where a flag may start with "-", each as its
// high bit: a "-" after ASCII white space, "=", a quote or a byte past ASCII (where a Unicode space
// or a typographic quote ends). White space and the quotes are told by one test, of the bytes up to
// "'", which lets a few more through ("!", "#"). Some of them start none; none is left out.
std::uint64_t places_of_dashes_after_white_space(std::string_view text, std::size_t at) {
    const std::uint64_t dashes = bytes_equal_to(text, at, '-');
    if (dashes == 0) return 0;
    return dashes & (bytes_between(text, at - 1, '\0', '\'') | bytes_past_ascii(text, at - 1) |
                     bytes_equal_to(text, at - 1, '='));
}

// Where the quoted element whose quote stands at `at` ends: right past its closing quote on its
// line; npos where it does not close there. Where it closes, `inside` is the text in its quotes.
std::size_t quoted_element_end(std::string_view text, std::size_t at, Span& inside) {
    const char quote = text[at];
    for (std::size_t i = at + 1; i < text.size() && !is_line_end(text[i]); ++i) {
        if (quote == '"' && text[i] == '\\') {
            ++i;
        } else if (text[i] == quote) {
            if (quote == '\'' && i + 1 < text.size() && text[i + 1] == quote) {
                ++i;
                continue;
            }
            inside = {at + 1, i};
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Reads the elements of the list whose "[" stands right before `at`, and finds the value of each
// secret flag alone among them. Returns where the reading stopped: past the list's "]", or where
// what stands is no element.
std::size_t read_flag_list(std::string_view text, std::size_t at, Spans& found) {
    bool after_flag = false;  // the element before is a secret flag alone
    for (;;) {
        at = past_white_space(text, at);
        if (at == text.size() || text[at] == '[' || text[at] == '{') return at;
        if (text[at] == ']') return at + 1;
        Span element;
        std::size_t after;
        if (is_quote(text[at])) {
            after = quoted_element_end(text, at, element);
            if (after == std::string_view::npos) return end_of_line(text, at);
        } else {
            after =
                run_end(text, at, [](char c) { return c != ',' && c != ']' && !is_line_end(c); });
            element = place_in(text, trim(text.substr(at, after - at)));
        }
        const std::string_view word = text.substr(element.first, element.second - element.first);
        if (after_flag && !word.empty() && word.front() != '-' && !is_flag(word))
            found.push_back(element);
        after_flag = is_secret_flag_alone(word);
        at = past_white_space(text, after);
        if (at < text.size() && text[at] == ',')
            ++at;
        else if (at < text.size() && text[at] == ']')
            return at + 1;
        else
            return at;
    }
}

}  // namespace

bool is_flag_passing_secret(std::string_view flag) {
    return std::ranges::any_of(kSecretFlagNames,
                               [flag](std::string_view name) { return equals_lower(flag, name); });
}

bool is_secret_flag_alone(std::string_view word) {
    const std::size_t name = option_name_start(word, 0);
    if (name == std::string_view::npos) return false;
    const std::size_t name_end = name_run_end(word, name);
    return name_end == word.size() && names_secret_flag(word.substr(name));
}

void find_secret_flag_lists(std::string_view text, Spans& found) {
    for (std::size_t open = text.find('['); open != std::string_view::npos;
         open = text.find('[', open)) {
        // Of lists that open one inside the other, the innermost holds the words.
        const std::size_t words = run_end(text, open, [](char c) { return c == '['; });
        open = read_flag_list(text, words, found);
    }
}

bool says_curl(std::string_view lower) {
    for (std::size_t at = find_text(lower, "curl", 0); at != std::string_view::npos;
         at = find_text(lower, "curl", at + 1)) {
        if (at == 0 || !is_letter(lower[at - 1])) return true;
    }
    return false;
}

void find_secret_command_flags(std::string_view text, std::string_view lower, const ValueName& name,
                               Spans& found) {
    // The first "-" is searched for, as most texts hold none; past it and past the text's first
    // place, eight places are looked at together for a "-" a flag may start with.
    std::size_t at = text.find('-');
    if (at == std::string_view::npos) return;
    std::optional<bool> curl;  // whether the text or its name says curl, read once when asked
    // Made when the first flag's name is judged: most texts hold none.
    std::optional<FlagVerdicts> verdicts;
    const auto names_secret_of = [&](std::string_view flag) {
        if (!verdicts) verdicts.emplace();
        return (*verdicts)(flag);
    };
    const auto says_curl_here = [&] {
        if (!curl) curl = name.says_curl() || says_curl(lower);
        return *curl;
    };
    // Reads the flag that may start at `at`; a "-" that no name follows ("-----BEGIN") starts none.
    const auto read_flag = [&](std::size_t at) {
        const std::size_t name = flag_name_start(text, at);
        if (name == std::string_view::npos || !starts_flag_word(text, at)) return;
        if (const Span value = flag_secret(text, at, name, names_secret_of);
            value.second > value.first)
            found.push_back(value);
        else if (const Span secret = credential_option_secret(text, at, name, says_curl_here);
                 secret.second > secret.first)
            found.push_back(secret);
    };
    if (at == 0) read_flag(at++);
    for (; at + 8 <= text.size(); at += 8) {
        for (std::uint64_t places = places_of_dashes_after_white_space(text, at); places != 0;
             places &= places - 1) {
            const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(places)) / 8;
            read_flag(place);
        }
    }
    for (; at < text.size(); ++at) {
        read_flag(at);
    }
}

}  // namespace zolm::features::secret_forms
