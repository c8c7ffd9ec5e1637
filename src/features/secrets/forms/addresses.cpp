#include "features/secrets/forms/addresses.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "base/text.hpp"

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/quotes.hpp"
#include "features/secrets/forms/tokens.hpp"
#include "features/secrets/url_user_info.hpp"
#include "features/secrets/webhook_addresses.hpp"

namespace zolm::features::secret_forms {

namespace {

// The size of the "http" or "https" before the "://" at `mark`, the run of scheme characters right
// before it; 0 where it is another scheme. Only the letters of those are read back, not a long
// run of other characters.
std::size_t http_scheme_size(std::string_view word, std::size_t mark) {
    // "http" and "https" end in "p" or "s": a scheme that ends in another letter ("mongodb://") is
    // let go at once.
    const char last = mark > 0 ? lower_char(word[mark - 1]) : '\0';
    if (last != 'p' && last != 's') return 0;
    const std::string_view scheme = last == 's' ? "https" : "http";
    const std::size_t size = scheme.size();
    return size <= mark && equals_lower(word.substr(mark - size, size), scheme) &&
                   (size == mark || !is_scheme_char(word[mark - size - 1]))
               ? size
               : 0;
}

// Where the "://" of the first http or https address at or after `from` stands, with the size of
// its scheme (`http_scheme_size`); npos where none does. Only a "://" right after a "p" or an "s",
// in either case, may be one: eight places are tried at once, so the marks of other schemes
// ("a://a://...") cost no stop each.
std::size_t find_http_mark(std::string_view word, std::size_t from, std::size_t& scheme_size) {
    const auto is_http_mark = [&](std::size_t at) {
        if (word.substr(at, 3) != "://") return false;
        scheme_size = http_scheme_size(word, at);
        return scheme_size > 0;
    };
    std::size_t at = std::max<std::size_t>(from, 1);
    for (; at + 10 <= word.size(); at += 8) {
        std::uint64_t places = bytes_equal_to(word, at, ':');
        if (places == 0) continue;
        places &= bytes_equal_to(word, at + 1, '/') & bytes_equal_to(word, at + 2, '/');
        if (places == 0) continue;
        places &= bytes_equal_to(word, at - 1, 'p') | bytes_equal_to(word, at - 1, 's') |
                  bytes_equal_to(word, at - 1, 'P') | bytes_equal_to(word, at - 1, 'S');
        for (; places != 0; places &= places - 1) {
            const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(places)) / 8;
            if (is_http_mark(place)) return place;
        }
    }
    for (; at < word.size(); ++at) {
        if (is_http_mark(at)) return at;
    }
    return std::string_view::npos;
}

// Finds the runs of the characters that `is_part` takes, in the text, that `is_token` takes; the
// text stands at `at`.
template <typename Part, typename Token>
void find_token_runs(std::string_view text, std::size_t at, Part is_part, Token is_token,
                     Spans& found) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && is_part(text[i])) continue;
        if (i > start && is_token(text.substr(start, i - start)))
            found.emplace_back(at + start, at + i);
        start = i + 1;
    }
}

bool is_path_word_char(char c) {
    return is_letter_or_digit(c) || c == '-' || c == '_';
}

// A word of a user name with the make of a token: 20 letters and digits or more, with both, or
// one that `is_token_word` takes.
bool is_token_user_word(std::string_view word) {
    const bool letter = std::any_of(word.begin(), word.end(), is_letter);
    const bool digit = std::any_of(word.begin(), word.end(), is_digit);
    return (word.size() >= 20 && letter && digit) || is_token_word(word);
}

// Finds the secrets of user information ("user:password", "user") that stands at `at`: its
// password, and the words of its user with the make of a token.
void find_user_info_secrets(std::string_view user_info, std::size_t at, Spans& found) {
    const auto colon = std::min(user_info.find(':'), user_info.size());
    if (colon + 1 < user_info.size() && !is_placeholder(user_info.substr(colon + 1)))
        found.emplace_back(at + colon + 1, at + user_info.size());
    find_token_runs(user_info.substr(0, colon), at, is_letter_or_digit, is_token_user_word, found);
}

// The host of an address's authority (what stands between "://" and its path): past its last
// "@", without its port.
std::string_view authority_host(std::string_view authority) {
    authority.remove_prefix(std::min(authority.rfind('@') + 1, authority.size()));
    if (authority.starts_with('[')) return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

// The character references that a page writes a quote or an angle bracket as.
constexpr std::string_view kEscapedClosers[] = {"&quot;", "&apos;", "&lt;",   "&gt;",  "&#34;",
                                                "&#39;",  "&#x22;", "&#x27;", "&#60;", "&#62;"};

// The size of the character at `at` that closes what holds an address, so that the address
// ends before it: a quote, "'", '"', "`" or a typographic one (“ ” ‘ ’ « » ‹ ›), a closing
// bracket, ")", "]", "}" or ">", the "<" that starts markup after it, the "\" that escapes a
// quote in JSON written inside a JSON string, or a page's character reference for a quote or an
// angle bracket ("&#39;", "&quot;"); 0 where none stands. None of them stands raw in an
// address's path.
std::size_t closer_size(std::string_view text, std::size_t at) {
    static constexpr auto kAsciiClosers = byte_set("'\"`)]}<>\\");
    const char c = text[at];
    if (kAsciiClosers[static_cast<unsigned char>(c)]) return 1;
    if (c == '&') {
        for (const std::string_view escaped : kEscapedClosers) {
            if (text.substr(at).starts_with(escaped)) return escaped.size();
        }
        return 0;
    }
    if (const std::size_t quote = typographic_quote_size(text, at)) return quote;
    if (c == '\xC2' && at + 1 < text.size() && (text[at + 1] == '\xAB' || text[at + 1] == '\xBB'))
        return 2;
    if (c == '\xE2' && at + 2 < text.size() && text[at + 1] == '\x80' &&
        (text[at + 2] == '\xB9' || text[at + 2] == '\xBA'))
        return 3;
    return 0;
}

// The bytes that never end an address nor start what may end one: letters, digits and the
// characters of a path and a query but "?", "#", "&", the closers and a sentence's punctuation.
// An address's part is passed over a run of them at a time.
const auto kEndsNoAddress = byte_table([](unsigned char c) {
    return is_letter_or_digit(static_cast<char>(c)) ||
           std::string_view("-_/%~=+@$*([{|^").find(static_cast<char>(c)) != std::string_view::npos;
});

// A sentence's punctuation, which ends an address where nothing of it follows.
bool is_sentence_punctuation(char c) {
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '!';
}

// Where an address's part that starts at `from` ends where prose ends it, `limit` at the latest:
// at white space, at a character that closes what holds the address (`closer_size`), at one of
// `stops`, or at a sentence's last punctuation, a run of ".", ",", ";", ":" and "!" that white
// space, such a character or `limit` follows: `Post "https://…/hooks/<key>": dial tcp` ends at
// the quote, "see https://…/hooks/<key>." at the period. Punctuation that more of the address
// follows is the address's ("/files/report.pdf", "/bot123:AAH…").
std::size_t prose_end(std::string_view text, std::size_t from, std::size_t limit,
                      std::string_view stops) {
    const std::string_view within = text.substr(0, limit);
    const auto ends_here = [&](std::size_t at) {
        return at == limit || closer_size(within, at) > 0 || is_white_space_at(within, at);
    };
    for (std::size_t at = from; at < limit;) {
        at = run_end(within, at,
                     [](char c) { return kEndsNoAddress[static_cast<unsigned char>(c)]; });
        if (at == limit) break;
        if (std::ranges::find(stops, text[at]) != stops.end() || ends_here(at)) return at;
        if (is_sentence_punctuation(text[at])) {
            const std::size_t run = run_end(within, at, is_sentence_punctuation);
            if (ends_here(run)) return at;
            at = run;
        } else {
            ++at;
        }
    }
    return limit;
}

// Finds the values of the parameters in an address's query, that stands at `at`, that are keys
// by the shape of the address (`is_key_parameter_of`: "code" on a Functions host), whatever they
// read as: each up to the next "&" or ";", but an empty one or a placeholder. Read only where the
// address's shape makes any parameter a key (`has_key_parameters`).
void find_query_keys(std::string_view query, std::size_t at, std::string_view host,
                     std::string_view path, Spans& found) {
    for (std::size_t start = 0; start < query.size();) {
        const std::size_t end = find_first_of(query, start, '&', ';');
        const auto parameter = query.substr(start, end - start);
        const auto eq = parameter.find('=');
        if (eq != std::string_view::npos && eq + 1 < parameter.size() &&
            is_key_parameter_of(host, path, percent_decode(parameter.substr(0, eq))) &&
            !is_placeholder(parameter.substr(eq + 1)))
            found.emplace_back(at + start + eq + 1, at + end);
        start = end + 1;
    }
}

// Finds the secrets of the addresses in a word that stands at `at`. An address ends where the next
// http or https address of the word starts ("https://…/hooks/<k1>,https://…/hooks/<k2>"), and its
// path and query where prose ends them (`prose_end`).
void find_word_address_secrets(std::string_view word, std::size_t at, Spans& found) {
    const auto last_at = find_last_of(word, 0, word.size(), '@', '@');
    UserInfoReader reader(word);
    bool other_scheme_read = false;
    // The "://" after the one read, and that of the next http or https address with its scheme's
    // size, each searched for from the left once.
    std::size_t following = find_text(word, "://", 0);
    std::size_t next_http = 0;
    std::size_t next_http_scheme = 0;
    const auto next_http_after = [&](std::size_t mark) {
        if (next_http != std::string_view::npos && next_http <= mark) {
            // Most often the following mark is an http one itself.
            next_http = following;
            if (following != std::string_view::npos) {
                next_http_scheme = http_scheme_size(word, following);
                if (next_http_scheme == 0)
                    next_http = find_http_mark(word, following + 3, next_http_scheme);
            }
        }
        return next_http;
    };
    // Whether the marks of other schemes from the following one on read nothing: one's user
    // information was read, or none of them stands before the last "@". The marks before the next
    // http one are then passed over as it is searched for.
    const auto others_read_nothing = [&] {
        return other_scheme_read || last_at == std::string_view::npos ||
               following == std::string_view::npos || following + 3 > last_at;
    };
    // Where the runs of token characters read in the paths so far end: each path's runs are read
    // to its query or the word's end, as far as a token's characters run, and no stretch twice.
    std::size_t runs_read = 0;
    for (std::size_t mark = following; mark != std::string_view::npos; mark = following) {
        following = find_text(word, "://", mark + 3);
        const std::size_t start = mark + 3;
        const bool http = (mark == next_http ? next_http_scheme : http_scheme_size(word, mark)) > 0;
        if (last_at != std::string_view::npos && start <= last_at) {
            if (!http) {
                if (!other_scheme_read)
                    find_user_info_secrets(word.substr(start, last_at - start), at + start, found);
                other_scheme_read = true;
            } else if (const auto size = reader.size_at(start)) {
                find_user_info_secrets(word.substr(start, *size), at + start, found);
            }
        }
        if (!http) {
            if (others_read_nothing()) following = next_http_after(mark);
            continue;
        }
        const std::size_t next = next_http_after(mark);
        if (others_read_nothing()) following = next;
        const std::size_t end =
            next == std::string_view::npos ? word.size() : next - next_http_scheme;
        const auto address = word.substr(0, end);
        const auto path = find_first_of(address, start, '/', '?', '#');
        if (path == end || address[path] == '#') continue;
        const auto host = authority_host(address.substr(start, path - start));
        if (address[path] == '/' && path >= runs_read) {
            runs_read = find_first_of(word, path, '?', '#');
            find_token_runs(word.substr(path, runs_read - path), at + path, is_path_word_char,
                            is_token_word, found);
        }
        const auto path_end = prose_end(address, path, end, "?#");
        const auto path_text = address.substr(path, path_end - path);
        for (const auto& [from, to] : webhook_key_segments(host, path_text))
            found.emplace_back(at + path + from, at + path + to);
        if (path_end < end && address[path_end] == '?' && has_key_parameters(host, path_text)) {
            const auto query_end = prose_end(address, path_end + 1, end, "#");
            find_query_keys(address.substr(path_end + 1, query_end - path_end - 1),
                            at + path_end + 1, host, path_text, found);
        }
    }
}

// The host that "host=" names last before a place on its line, as urllib3 writes an address's
// host apart from its path (`HTTPSConnectionPool(host='hooks.slack.com', port=443): Max retries
// exceeded with url: /services/…`): a host's characters after "=" and a quote, if any, escaped
// or not. Places
// are asked for in order; "host=" and the line's end are each searched for once for all of them.
class NamedHosts {
  public:
    explicit NamedHosts(std::string_view text) : text_(text) {}

    // The host named before `at` on its line; empty where none is.
    std::string_view before(std::size_t at) {
        if (!searched_) next_ = find_text(text_, kName, 0);
        searched_ = true;
        for (; next_ != std::string_view::npos && next_ < at;
             next_ = find_text(text_, kName, next_ + kName.size())) {
            if (next_ > 0 && is_name_char(text_[next_ - 1])) continue;
            named_at_ = next_;
            // Past a quote, escaped as a JSON string or a page writes it too ("\\'", "&#39;").
            std::size_t host = next_ + kName.size();
            for (int quotes = 0; quotes < 2 && host < text_.size(); ++quotes)
                host += closer_size(text_, host);
            host_ = text_.substr(host, run_end(text_, host, is_host_char) - host);
        }
        if (named_at_ == std::string_view::npos) return {};
        if (line_end_ == std::string_view::npos || line_end_ < named_at_)
            line_end_ = end_of_line(text_, named_at_);
        return at <= line_end_ ? host_ : std::string_view();
    }

  private:
    static constexpr std::string_view kName = "host=";
    std::string_view text_;
    bool searched_ = false;  // whether "host=" was searched for: not before a path asks
    std::size_t next_ = std::string_view::npos;
    std::size_t named_at_ = std::string_view::npos;
    std::string_view host_;
    std::size_t line_end_ = std::string_view::npos;
};

// A byte that may stand right before a path that names no host: white space or what opens or
// parts a value in ASCII (a quote, "(", "[", "{", "<", "=", ":", ",", ";"), or a byte past ASCII,
// which may end a Unicode space or a typographic quote. A table by byte: it is asked at each "/".
const auto kMayPrecedeBarePath = byte_table([](unsigned char c) {
    return c >= 0x80 || std::string_view(" \t\n\v\f\r'\"`([{<=:,;").find(static_cast<char>(c)) !=
                            std::string_view::npos;
});

// Whether a path that names no host starts at `at`: a "/" that a segment's character follows,
// at the text's start, after white space, or after what opens or parts a value
// (`kMayPrecedeBarePath`): "with url: /webhookb2/…", `"path": "/hooks/…"`. The "/" of "://" and
// of "a/b" starts none.
bool starts_bare_path(std::string_view text, std::size_t at) {
    const char before = at > 0 ? text[at - 1] : ' ';
    if (!kMayPrecedeBarePath[static_cast<unsigned char>(before)] || at + 1 >= text.size() ||
        !(is_path_word_char(text[at + 1]) || text[at + 1] == '%'))
        return false;
    // Past ASCII, only a Unicode space or a typographic quote ends there.
    return is_ascii(before) || white_space_size_before(text, at) > 0 ||
           typographic_quote_size_before(text, at) > 0;
}

// Where the first path that names no host at or after `from` starts (`starts_bare_path`); npos
// where none does. The bytes near a "/" are looked at eight at once, so a text with one every few
// bytes ("x=a/x=a/...", "a://a://...") costs no search and no call at each; past `kNearBytes`
// without one, the next is searched for.
std::size_t find_bare_path(std::string_view text, std::size_t from) {
    std::size_t at = from;
    while (at + 8 <= text.size()) {
        for (std::size_t near = 0; near < kNearBytes && at + 8 <= text.size(); at += 8) {
            const std::uint64_t slashes = bytes_equal_to(text, at, '/');
            near = slashes == 0 ? near + 8 : 0;
            // A "/" next to another one starts none ("://"): those of the eight are let go at once.
            for (std::uint64_t places = slashes & ~(slashes << 8) & ~(slashes >> 8); places != 0;
                 places &= places - 1) {
                const std::size_t place =
                    at + static_cast<std::size_t>(std::countr_zero(places)) / 8;
                if (starts_bare_path(text, place)) return place;
            }
        }
        if (at + 8 > text.size()) break;
        at = text.find('/', at);
        if (at == std::string_view::npos) return at;
    }
    for (; at < text.size(); ++at) {
        if (text[at] == '/' && starts_bare_path(text, at)) return at;
    }
    return std::string_view::npos;
}

// Finds the keys of the webhook addresses written as a path alone (see the header), each path
// found from the end of the last (`find_bare_path`).
void find_bare_path_keys(std::string_view text, Spans& found) {
    NamedHosts hosts(text);
    for (std::size_t from = 0, at; (at = find_bare_path(text, from)) != std::string_view::npos;) {
        from = prose_end(text, at, text.size(), "?#");
        const auto path = text.substr(at, from - at);
        for (const auto& [start, end] : webhook_key_segments(hosts.before(at), path))
            found.emplace_back(at + start, at + end);
    }
}

}  // namespace

void find_address_secrets(std::string_view text, Spans& found) {
    // Only a word with a "://" holds an address: each such word is read, found from its first
    // "://", and the words between are passed over.
    std::size_t read = 0;  // where the last word read ends
    for (std::size_t mark = find_text(text, "://", 0); mark != std::string_view::npos;
         mark = find_text(text, "://", read)) {
        const std::size_t start = word_start(text, mark, read);
        read = word_end(text, mark);
        find_word_address_secrets(text.substr(start, read - start), start, found);
    }
    find_bare_path_keys(text, found);
}

}  // namespace zolm::features::secret_forms
