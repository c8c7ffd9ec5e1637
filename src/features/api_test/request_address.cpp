#include "features/api_test/request_address.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "base/replace_spans.hpp"
#include "base/secret_mask.hpp"
#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/secret_rules.hpp"
#include "features/secrets/forms/tokens.hpp"
#include "features/secrets/secret_setting.hpp"
#include "features/secrets/webhook_addresses.hpp"
#include "services/azure/curl_address.hpp"
#include "services/base64.hpp"

namespace zolm::features {

namespace {

// How deep values are read once percent-decoded: a value decoded, a value inside it decoded once
// more, and so on. Deeper than that, a value that looks like an address, or that holds a "%" and
// so may hide one encoded, is a secret whole. What a level reads is the values of the level above
// it, decoded, so never more than that level read: the whole reading stays within a bounded number
// of passes over the address.
constexpr int kDeepestReading = 4;

// A function key, a callback's signature, an API Management subscription key.
constexpr std::string_view kKeyParameters[] = {"code", "sig", "subscription-key"};
// The longest name read as one of them: each of its characters percent-encoded.
constexpr std::size_t kLongestKeyName = 3 * std::string_view("subscription-key").size();

// Whether a parameter's name is one of `names` (in small letters) in any letter case and
// percent-encoded, as servers read them; a name longer than `longest` encoded is none.
template <std::size_t Count>
bool is_parameter_among(std::string_view name, const std::string_view (&names)[Count],
                        std::size_t longest) {
    if (name.size() > longest) return false;
    const std::string lower = ascii_lower(percent_decode(name));
    return std::find(std::begin(names), std::end(names), lower) != std::end(names);
}

// Whether a parameter is a key: its name is a key's, and the app settings' rules judge its value,
// percent-decoded, secret under that name (secret_rules.hpp, `Stands::JudgedSecret`): not blank,
// not a flag, and under "code" no plain value or code as people write one ("NL", "SUMMER2025",
// "7000215"): a Function's key is long and random.
bool is_key(std::string_view name, std::string_view value) {
    using secret_forms::Stands;
    return is_parameter_among(name, kKeyParameters, kLongestKeyName) &&
           secret_forms::judge_entry(secret_forms::ValueName(percent_decode(name)),
                                     Stands::JudgedSecret, std::string_view(percent_decode(value)));
}

// Whether a text holds a run of letters, digits, "-" and "_" with the make of a token (a
// webhook's "/services/T0A1B2C3D/B0A1B2C3D/AbCdEf...", a bot's "/bot123456789:AAHd...", an OAuth
// state), which no name or word has.
bool holds_token_run(std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end =
            secret_forms::run_end(text, start, secret_forms::is_token_word_char);
        if (end > start && secret_forms::is_token_word(text.substr(start, end - start))) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Whether a parameter carries a secret: its name and value, percent-decoded, by the rule the app
// settings are read by (the name as a setting's name, the value as a setting's value), or a token
// in its value.
bool is_secret_parameter(std::string_view name, std::string_view value) {
    const std::string decoded = percent_decode(value);
    return is_secret_typed_value(percent_decode(name), decoded) || holds_token_run(decoded);
}

// The fewest hex digits of a path segment that is a key by its make alone, as a setting's whole
// value of as many is (`is_secret_setting`).
constexpr std::size_t kShortestHexKeySegment = 32;

// Segments of a path that say the segment after them is an id of their kind, not a key: a Logic
// App's workflow or run ("/workflows/<32 hex>/runs/08585..."), a Durable Functions instance
// ("/instances/<id>"), a commit ("/commits/<40 hex>").
constexpr std::string_view kIdKinds[] = {"workflows", "runs", "instances", "commits"};
// Key Vault's objects, whose name is followed by a version of 32 hex digits:
// "/secrets/<name>/<version>".
constexpr std::string_view kVersionedObjects[] = {"secrets", "keys", "certificates"};

// Whether a segment is one of `kinds` (in small letters), in any letter case.
template <std::size_t Count>
bool is_among(std::string_view segment, const std::string_view (&kinds)[Count]) {
    return std::any_of(std::begin(kinds), std::end(kinds), [&](std::string_view kind) {
        return secret_forms::equals_lower(segment, kind);
    });
}

// Whether the segments before one say what kind of id it holds: the one right before names a
// kind of id, or the one before that names a versioned object and the one between its name.
bool follows_id_kind(std::string_view before, std::string_view two_before) {
    return is_among(before, kIdKinds) ||
           (!before.empty() && is_among(two_before, kVersionedObjects));
}

// Whether a path segment is a key by its make, where the segments before it do not say what kind
// of id it is: hex digits, as many as a key has.
bool is_hex_key_segment(std::string_view segment) {
    return segment.size() >= kShortestHexKeySegment && is_hex_text(segment);
}

bool looks_like_address(std::string_view text) {
    return text.starts_with("//") || text.find("://") != std::string_view::npos;
}

// What a text is: which characters end a value in it.
enum class Part {
    // An address's path: "/", "&" and ";" end a segment and a key's value.
    Path,
    // Its query or fragment, as written: "&", ";" (which some servers take for "&"), and a "?" or
    // "#" (an address in a parameter, written as it is, brings its own) end a parameter. A "/"
    // does not end a value as a server reads it ("code=ab/cd==").
    Query,
    // A value percent-decoded: read as a query, but it may as well be a path, so a key's value is
    // also taken up to its first "/".
    Decoded,
};

bool ends_piece(char c, Part part) {
    return c == '&' || c == ';' || c == '?' || c == '#' || (part == Part::Path && c == '/');
}

std::string masked(std::string text, Spans spans) {
    replace_spans(text, merged_spans(std::move(spans)), kSecretMask);
    return text;
}

class SecretReader {
  public:
    std::vector<std::string> secrets;
    // The host and the path of the address whose query is read: a parameter of the query that
    // the address's shape makes a key (`is_key_parameter_of`) is one whatever it holds.
    std::string_view host;
    std::string_view path;

    // Each once: an address may repeat a key in every parameter or segment.
    void add(std::string_view value) {
        value = trim(value);
        if (!value.empty() && added_.emplace(value).second) secrets.emplace_back(value);
    }
    // As written and percent-decoded.
    void add_decoded(std::string_view value) {
        add(value);
        if (value.find('%') != std::string_view::npos) add(percent_decode(value));
    }
    // As written, percent-decoded and form-decoded.
    void add_parameter_value(std::string_view value) {
        add_decoded(value);
        if (value.find('+') != std::string_view::npos) add(form_decode(value));
    }

    // Reads a text piece by piece, adds the secrets it carries and gives the stretches of it to
    // mask: the values of its keys, and each value (in a path, each segment) that carries a secret
    // as an address or once percent-decoded.
    Spans read(std::string_view text, Part part, int depth) {
        Spans spans;
        for (std::size_t start = 0;;) {
            auto end = start;
            while (end < text.size() && !ends_piece(text[end], part))
                ++end;
            const auto piece = text.substr(start, end - start);
            if (part == Part::Path) {
                after_id_kind_ = follows_id_kind(segment_before_, segment_two_before_);
                segment_two_before_ = segment_before_;
                segment_before_ = piece;
            }
            read_piece(piece, start, part, depth, spans);
            if (end == text.size()) return spans;
            start = end + 1;
        }
    }

    // Reads an address's path as `read` does, with where the stretches that the app settings' rule
    // finds in the address it stands in begin (`path_secrets`: offsets into the path, in order): a
    // segment is a secret where such a stretch begins in it, where it holds a token, where it is a
    // key by its make (`is_hex_key_segment`) or where it holds a secret once percent-decoded.
    Spans read_path(std::string_view path, Spans path_secrets) {
        path_secrets_ = std::move(path_secrets);
        next_path_secret_ = 0;
        segment_before_ = {};
        segment_two_before_ = {};
        return read(path, Part::Path, 0);
    }

  private:
    // One piece, which starts at `offset` of its text.
    void read_piece(std::string_view piece, std::size_t offset, Part part, int depth,
                    Spans& spans) {
        // A key's name stands at the piece's start or right after a "/" in it; its value runs to
        // the piece's end.
        for (std::size_t at = 0; at < piece.size();) {
            auto name_end = at;
            while (name_end < piece.size() && name_end - at <= kLongestKeyName &&
                   piece[name_end] != '=' && piece[name_end] != '/') {
                ++name_end;
            }
            if (name_end < piece.size() && piece[name_end] == '=' &&
                is_key(piece.substr(at, name_end - at), piece.substr(name_end + 1))) {
                const auto value = piece.substr(name_end + 1);
                add_parameter_value(value);
                // After a "/", or decoded, the key may stand in a path, which its "/" ends.
                if (part == Part::Decoded || at > 0) {
                    add_parameter_value(value.substr(0, value.find('/')));
                }
                spans.emplace_back(offset + name_end + 1, offset + piece.size());
                // A key's whole value is masked: nothing in it is read further.
                if (at == 0) return;
                break;
            }
            const auto slash = piece.find('/', name_end);
            if (slash == std::string_view::npos) break;
            at = slash + 1;
        }
        // A segment of a path is masked whole; a parameter's value, after its "=", or the whole
        // parameter without one.
        const auto eq = part == Part::Path ? std::string_view::npos : piece.find('=');
        const auto value_start = eq == std::string_view::npos ? 0 : eq + 1;
        const auto value = piece.substr(value_start);
        const auto name = eq == std::string_view::npos ? std::string_view() : piece.substr(0, eq);
        const bool secret = part == Part::Path
                                ? is_secret_segment(piece, offset)
                                : is_secret_parameter(name, value) ||
                                      (part == Part::Query && depth == 0 && !value.empty() &&
                                       is_key_parameter_of(host, path, percent_decode(name)));
        // A public parameter's value, and what it holds once decoded, is kept unless it holds a
        // secret.
        const bool public_value =
            eq != std::string_view::npos && is_public_parameter(piece.substr(0, eq));
        const bool keeps_typed = keeps_typed_;
        keeps_typed_ = keeps_typed && !public_value;
        const bool inner_secret = read_inner_value(value, depth);
        keeps_typed_ = keeps_typed;
        if (inner_secret || secret) {
            add_parameter_value(value);
            spans.emplace_back(offset + value_start, offset + piece.size());
        } else if (part != Part::Path && keeps_typed && !public_value &&
                   value.size() >= kShortestTypedValueKeptOut) {
            // What was typed stays out of the log whether it holds a secret or not.
            add_parameter_value(value);
        }
    }

    // Whether a value carries a secret as an address, or once percent-decoded, and adds what it
    // carries.
    bool read_inner_value(std::string_view value, int depth) {
        if (depth >= kDeepestReading) {
            return looks_like_address(value) || value.find('%') != std::string_view::npos;
        }
        bool found = looks_like_address(value) && read_inner_address(value);
        if (value.find('%') != std::string_view::npos) {
            const std::string decoded = percent_decode(value);
            if (decoded != value) found = !read(decoded, Part::Decoded, depth + 1).empty() || found;
        }
        return found;
    }

    // Adds the user information of an address that a value holds; true when it has any, or when
    // curl cannot read it (what it holds is then unknown). Its query and fragment, if any, are
    // read with the text around it: the value ends where they begin.
    bool read_inner_address(std::string_view text) {
        const auto address = azure::read_curl_address(text);
        if (!address) return true;
        if (!address->has_user_info) return false;
        add_parameter_value(address->user);
        add_parameter_value(address->password);
        return !address->user.empty() || !address->password.empty();
    }

    // Whether a path's segment, which starts at `offset` of the path, is a secret (see
    // `read_path`). The segments come in order, and so does the search for the stretches that
    // begin in them.
    bool is_secret_segment(std::string_view segment, std::size_t offset) {
        while (next_path_secret_ < path_secrets_.size() &&
               path_secrets_[next_path_secret_].first < offset) {
            ++next_path_secret_;
        }
        const bool found_in_address =
            next_path_secret_ < path_secrets_.size() &&
            path_secrets_[next_path_secret_].first < offset + segment.size();
        return found_in_address || (!after_id_kind_ && is_hex_key_segment(segment)) ||
               holds_token_run(percent_decode(segment));
    }

    std::unordered_set<std::string> added_;
    // What the app settings' rule finds in the address the path stands in, and the first of those
    // stretches that may still begin in a segment to come.
    Spans path_secrets_;
    std::size_t next_path_secret_ = 0;
    // The two segments of the path before the one being read, and whether they say it holds an id.
    std::string_view segment_before_;
    std::string_view segment_two_before_;
    bool after_id_kind_ = false;
    // Whether the values read are kept out of the log for being typed: not inside a public
    // parameter's value.
    bool keeps_typed_ = true;
};

// Where an "@" may end user information that curl reads as something else: a password with a
// raw "/", "?" or "#" ("ops:/pa?ss@host", "ops:4711/pass@host", "ops:2024#pass@host") is, to curl,
// a host with an empty port or a port, and a path, query or fragment. After a host that is not in
// brackets, an empty port or a port followed right by "?" or "#", and any "@" further on, or a
// port, a path and an "@" before any "?" or "#", leave that in doubt (an "@" in the query after a
// path, as an e-mail address there, does not). The port (empty or not) and what stands between it
// and that "@"; none when nothing is in doubt.
std::optional<std::string_view> misread_user_info(std::string_view text) {
    auto start = text.find("://") + 3;
    while (start < text.size() && text[start] == '/')
        ++start;
    const auto end = std::min(text.find_first_of("/?#", start), text.size());
    auto host_port = text.substr(start, end - start);
    if (const auto at = host_port.rfind('@'); at != std::string_view::npos) {
        host_port.remove_prefix(at + 1);
    }
    const auto colon = host_port.find(':');
    if (host_port.starts_with('[') || colon == std::string_view::npos) return std::nullopt;
    const bool any_at = colon + 1 == host_port.size() || (end < text.size() && text[end] != '/');
    const auto searched = any_at ? text : text.substr(0, text.find_first_of("?#", end));
    const auto at = searched.find('@', end);
    if (at == std::string_view::npos) return std::nullopt;
    const auto port = static_cast<std::size_t>(host_port.data() - text.data()) + colon + 1;
    return text.substr(port, at - port);
}

// Where a server keeps a session in an address's path: each segment's path parameters after ";"
// (";jsessionid=…" as Tomcat writes it, ";JSESSIONID=…" as Jetty does, ";sid=…", ";token=…"), and
// ASP.NET's cookieless segment ("/(S(…))/", "/(A(…)S(…)F(…))/"). What the log leaves out, "/"
// before a cookieless segment included, and the values in them, which are secrets.
struct PathSessions {
    Spans whole;
    Spans values;
};

// The stretches of a cookieless segment's ids ("S(…)", "A(…)", "F(…)" in "( )"), each from its
// segment's start; none where the segment is not one.
Spans cookieless_ids(std::string_view segment) {
    Spans ids;
    if (segment.size() < 5 || segment.front() != '(' || segment.back() != ')') return {};
    for (std::size_t at = 1; at + 1 < segment.size();) {
        if (!secret_forms::is_letter(segment[at]) || segment[at + 1] != '(') return {};
        const auto close = segment.find(')', at + 2);
        if (close == std::string_view::npos || close + 1 >= segment.size()) return {};
        ids.emplace_back(at + 2, close);
        at = close + 1;
    }
    return ids;
}

PathSessions path_sessions(std::string_view path) {
    PathSessions sessions;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const auto segment = path.substr(start, end - start);
        if (const Spans ids = cookieless_ids(segment); !ids.empty()) {
            sessions.whole.emplace_back(start > 0 ? start - 1 : start, end);
            for (const auto& [from, to] : ids)
                sessions.values.emplace_back(start + from, start + to);
        } else if (const auto semicolon = segment.find(';'); semicolon != std::string_view::npos) {
            sessions.whole.emplace_back(start + semicolon, end);
            // Each parameter's value after its "=", or the whole parameter without one.
            for (std::size_t at = start + semicolon + 1; at <= end;) {
                const std::size_t stop = std::min(path.find(';', at), end);
                const auto eq = path.substr(at, stop - at).find('=');
                const std::size_t value = eq == std::string_view::npos ? at : at + eq + 1;
                if (value < stop) sessions.values.emplace_back(value, stop);
                at = stop + 1;
            }
        }
        start = end + 1;
    }
    return sessions;
}

// Where the stretches that the app settings' rule finds in an address, `path` after `origin`,
// begin in the path, as offsets into it: there a token is a word with the make of one, and a
// file's name made of words is none ("INV-2024-000123_ContosoLtd_FinalV2.pdf"). A stretch that
// begins inside one of `given` (in order and apart: a session's value, masked already) is left to
// it.
Spans secrets_found_in_path(std::string_view origin, std::string_view path, const Spans& given) {
    Spans found;
    std::size_t next_given = 0;
    for (const auto& [from, to] : secret_spans("", std::string(origin) + std::string(path))) {
        if (from < origin.size()) continue;
        const std::size_t at = from - origin.size();
        while (next_given < given.size() && given[next_given].second <= at)
            ++next_given;
        if (next_given < given.size() && given[next_given].first <= at) continue;
        found.emplace_back(at, to - origin.size());
    }
    return found;
}

// The text without the stretches, which are in order and apart.
std::string without_spans(std::string_view text, const Spans& spans) {
    std::string out;
    std::size_t kept = 0;
    for (const auto& [from, to] : spans) {
        out.append(text.substr(kept, from - kept));
        kept = to;
    }
    out.append(text.substr(kept));
    return out;
}

}  // namespace

bool is_secret_typed_value(std::string_view name, std::string_view value) {
    return TypedValueName(name).is_secret(value);
}

TypedValueName::TypedValueName(std::string_view name)
    : lower_(ascii_lower(name)),
      as_typed_(name),
      in_lower_(lower_),
      lower_is_typed_(lower_ == name) {}

bool TypedValueName::is_secret(std::string_view value) const {
    return !secret_spans(value).empty();
}

Spans TypedValueName::secret_spans(std::string_view value) const {
    Spans spans = as_typed_.secret_spans(value);
    // A name typed in lower case is read once.
    if (lower_is_typed_) return spans;
    const Spans lower = in_lower_.secret_spans(value);
    spans.insert(spans.end(), lower.begin(), lower.end());
    return merged_spans(std::move(spans));
}

bool is_public_parameter(std::string_view name) {
    constexpr std::string_view kPublic[] = {"api-version", "sv",  "sp", "se", "st",
                                            "spr",         "srt", "ss", "sr"};
    return is_parameter_among(name, kPublic, 3 * std::string_view("api-version").size());
}

RequestAddress read_request_address(std::string_view url) {
    // The request tester's own trim (api_test_request).
    const auto text = trim(url);
    if (text.empty()) return {};
    const auto address =
        azure::is_sendable_url(text) ? azure::read_curl_address(text) : std::nullopt;
    if (!address) {
        return {std::string(kUnreadableAddress), std::string(kUnreadableAddress), {}, {}};
    }
    SecretReader reader;
    std::string shown_origin = address->origin;
    if (address->has_user_info) {
        shown_origin.insert(shown_origin.find("://") + 3, std::string(kSecretMask) + "@");
        reader.add_decoded(address->user);
        reader.add_decoded(address->password);
        // curl sends the user and the password, percent-decoded, as Basic credentials: "user:"
        // when there is no password.
        if (!address->user.empty() || !address->password.empty()) {
            reader.add(services::base64_encode(percent_decode(address->user) + ":" +
                                               percent_decode(address->password)));
        }
    }
    // The path with `spans` and its secrets masked: the segments that hold one as the reader reads
    // them (`read_path`), given what the app settings' rule finds in the address, and a webhook's
    // key by the shape of its address, whatever the key holds.
    const auto masked_path = [&](const std::string& path, Spans spans) {
        const Spans read_spans =
            reader.read_path(path, secrets_found_in_path(address->origin, path, spans));
        spans.insert(spans.end(), read_spans.begin(), read_spans.end());
        for (const auto& [from, to] : webhook_key_segments(address->host, path)) {
            reader.add_decoded(std::string_view(path).substr(from, to - from));
            spans.emplace_back(from, to);
        }
        return masked(path, std::move(spans));
    };
    // A session in the path is a secret: masked where the address is shown, left out of the log.
    const PathSessions sessions = path_sessions(address->path);
    for (const auto& [from, to] : sessions.values)
        reader.add_parameter_value(std::string_view(address->path).substr(from, to - from));
    const std::string shown_path = masked_path(address->path, sessions.values);
    const std::string logged_path =
        sessions.whole.empty() ? shown_path
                               : masked_path(without_spans(address->path, sessions.whole), {});
    RequestAddress read{
        address->origin + logged_path, shown_origin + shown_path, address->host, {}};
    // What curl sends as path, query or fragment may be the rest of a password, and its host and
    // port the user and the password's start ("admin:2024#Winter@host"): the log and the panels
    // keep only the scheme, and the host and the stretch are masked in an echo.
    const auto stretch = misread_user_info(text);
    if (stretch) {
        read.logged = address->origin.substr(0, address->origin.find("://") + 3);
        read.logged += kSecretMask;
        read.shown = read.logged;
        reader.add_decoded(read.host);
        read.host.clear();
        reader.add_decoded(*stretch);
        reader.add_decoded(stretch->substr(stretch->find_first_of("/?#")));
    }
    // The query and the fragment are read for their secrets whether they are shown or not.
    const auto read_parameters = [&](const std::optional<std::string>& text, char mark) {
        if (!text) return;
        auto spans = reader.read(*text, Part::Query, 0);
        if (!stretch) read.shown += mark + masked(*text, std::move(spans));
    };
    reader.host = address->host;
    reader.path = address->path;
    read_parameters(address->query, '?');
    read_parameters(address->fragment, '#');
    read.secrets = std::move(reader.secrets);
    return read;
}

}  // namespace zolm::features
