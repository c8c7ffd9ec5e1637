#include "features/api_test/api_test_state.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/escaped_occurrences.hpp"
#include "base/needle_set.hpp"
#include "base/replace_spans.hpp"
#include "base/secret_mask.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "features/api_test/json_answer_masking.hpp"
#include "features/api_test/request_body_values.hpp"
#include "features/api_test/request_needles.hpp"
#include "features/secrets/forms/cut_secrets.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/secret_setting.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"
#include "services/azure/api_management.hpp"
#include "services/azure/curl_failure.hpp"

namespace zolm::features {

namespace {

// A header row's name box as typed. One that holds ":", or a blank inside the name, holds a whole
// header line pasted into it ("Authorization: Bearer x", "Authorization Bearer x" copied from a
// table): what follows the ":" or the first such blank is a value, a secret whatever the name.
struct TypedName {
    std::string_view name;    // before the ":" or the blank, as typed
    std::string_view pasted;  // after it, trimmed; empty without one
};

TypedName typed_name(std::string_view name) {
    const auto inner = trim(name);
    auto end = name.find(':');
    if (const auto blank = inner.find_first_of(" \t"); blank != std::string_view::npos) {
        end = std::min(end, static_cast<std::size_t>(inner.data() - name.data()) + blank);
    }
    if (end == std::string_view::npos) return {name, {}};
    return {name.substr(0, end), trim(name.substr(end + 1))};
}

// The stretches of the name box that hold a key: what the secret rule finds, and the whole name
// where it is a key in hex digits (32 or more, "fedcba98..."), which no header's name is and which
// the rule finds only by the name it stands under.
Spans name_box_key_spans(std::string_view name) {
    if (name.size() >= 32 && is_hex_text(name)) return {{0, name.size()}};
    return secret_spans("", name);
}

// The name box as the panel shows it: a pasted value masked.
std::string shown_header_name(std::string_view name) {
    const auto typed = typed_name(name);
    std::string shown(typed.pasted.empty() ? name : typed.name);
    // A key typed into the name box is masked as one typed into the value box is.
    replace_spans(shown, name_box_key_spans(shown), kSecretMask);
    if (typed.pasted.empty()) return shown;
    return fmt::format("{}: {}", shown, kSecretMask);
}

// Headers that say what a request sends and what answer it takes, which carry no secret: their
// values stay in a logged answer.
bool is_standard_header(std::string_view lower) {
    constexpr std::string_view kStandard[] = {"accept",
                                              "accept-charset",
                                              "accept-encoding",
                                              "accept-language",
                                              "cache-control",
                                              "connection",
                                              "content-encoding",
                                              "content-language",
                                              "content-length",
                                              "content-type",
                                              "expect",
                                              "pragma",
                                              "te",
                                              "upgrade-insecure-requests",
                                              "user-agent"};
    return std::find(std::begin(kStandard), std::end(kStandard), lower) != std::end(kStandard);
}

// Headers whose value is a digest of what is sent (an MD5, a SHA-256, a CRC), which holds no
// secret whatever its make.
bool is_digest_header(std::string_view lower) {
    constexpr std::string_view kDigest[] = {
        "content-digest",     "content-md5",          "digest",
        "repr-digest",        "x-amz-content-sha256", "x-ms-blob-content-md5",
        "x-ms-content-crc64", "x-ms-content-sha256"};
    return std::find(std::begin(kDigest), std::end(kDigest), lower) != std::end(kDigest);
}

struct Cookie {
    std::string_view name;
    std::string_view value;
};

// The pairs of a Cookie header's value, "name=value" parted by ";", each trimmed.
std::vector<Cookie> cookie_pairs(std::string_view value) {
    std::vector<Cookie> cookies;
    for (std::size_t start = 0; start < value.size();) {
        const auto end = std::min(value.find(';', start), value.size());
        const auto pair = trim(value.substr(start, end - start));
        start = end + 1;
        const auto eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        cookies.push_back({trim(pair.substr(0, eq)), trim(pair.substr(eq + 1))});
    }
    return cookies;
}

// Writes the value in the pretty form; false as soon as the text outgrows kFormattedJsonLimit.
bool write_within(const nlohmann::json& value, records::JsonWriter& writer,
                  const std::string& out) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::object:
            writer.begin_object();
            for (const auto& [key, member] : value.items()) {
                writer.key(key);
                if (!write_within(member, writer, out)) return false;
            }
            writer.end_object();
            break;
        case Type::array:
            writer.begin_array();
            for (const auto& element : value) {
                if (!write_within(element, writer, out)) return false;
            }
            writer.end_array();
            break;
        case Type::string:
            writer.string(value.get_ref<const std::string&>());
            break;
        case Type::boolean:
            writer.boolean(value.get<bool>());
            break;
        case Type::number_integer:
            writer.integer(value.get<std::int64_t>());
            break;
        case Type::number_unsigned:
            writer.unsigned_integer(value.get<std::uint64_t>());
            break;
        case Type::number_float:
            writer.floating(value.get<double>());
            break;
        case Type::null:
        case Type::binary:
        case Type::discarded:
            writer.null();
            break;
    }
    return out.size() <= kFormattedJsonLimit;
}

// The bytes of an answer that are no UTF-8, decoded as its body was (`to_utf8_lossy`), with each
// secret past ASCII that Latin-1 writes masked first where it stands as its Latin-1 bytes (a
// servlet with no charset quoting "p\xE4ssw\xF6rt!9"), and an end cut short inside one; a needle
// shorter than kShortestTypedValueKeptOut only as a whole word, as elsewhere. None where those
// needles are past kMostMaskingNodes.
std::optional<std::string> decoded_with_latin1_secrets_masked(std::string_view bytes,
                                                              const PackedTexts& secrets,
                                                              BodyEnd end) {
    std::vector<std::string> spellings;
    for (const std::string_view secret : secrets) {
        if (is_ascii_text(secret)) continue;
        if (auto latin1 = utf8_as_latin1(secret)) spellings.push_back(std::move(*latin1));
    }
    if (spellings.empty()) return to_utf8_lossy(bytes);
    std::vector<NeedleSet::Needle> needles;
    needles.reserve(spellings.size());
    for (const auto& spelling : spellings) {
        // One byte a character: the bytes count the characters.
        needles.push_back({spelling, true, spelling.size() < kShortestTypedValueKeptOut});
    }
    const NeedleSet set(needles, kMostMaskingNodes);
    if (set.too_large()) return std::nullopt;
    auto scan = set.scan(bytes, end == BodyEnd::CutShort ? bytes.size() : std::string_view::npos);
    if (end == BodyEnd::CutShort && scan.prefix_at_stop > 0) {
        scan.occurrences.emplace_back(bytes.size() - scan.prefix_at_stop, bytes.size());
    }
    std::string masked(bytes);
    replace_spans(masked, merged_spans(std::move(scan.occurrences)), kSecretMask);
    return to_utf8_lossy(masked);
}

}  // namespace

Result<azure::CurlRequest> api_test_request(std::string_view method, std::string_view url,
                                            const HeaderList& headers, std::string_view body) {
    const auto trimmed_url = trim(url);
    if (trimmed_url.empty()) return Error{"URL is empty"};
    azure::CurlRequest request;
    request.method = ascii_upper(trim(method));
    request.url = std::string(trimmed_url);
    bool has_content_type = false;
    for (std::size_t row = 0; row < headers.size(); ++row) {
        const auto& [name, value] = headers[row];
        const auto trimmed = trim(name);
        if (trimmed.empty()) continue;
        // Named by its row in the panel, the rows left out above it counted.
        if (auto refused = azure::header_refusal(row + 1, trimmed, value)) {
            return Error{std::move(*refused)};
        }
        // A key in the name box (a key pasted into the wrong box) would go out as a header's name,
        // which no echo's masking knows.
        if (!name_box_key_spans(trimmed).empty()) {
            return Error{
                fmt::format("Refused to send: header {}: a name may not hold a key.", row + 1)};
        }
        has_content_type = has_content_type || ascii_lower(trimmed) == "content-type";
        request.headers.emplace_back(std::string(trimmed), value);
    }
    if (!trim(body).empty() && request.method != "GET" && request.method != "HEAD") {
        if (!has_content_type) request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::string(body);
    }
    return request;
}

bool is_secret_header(std::string_view name) {
    const auto typed = trim(typed_name(name).name);
    return secret_forms::names_secret(typed) || secret_forms::names_secret(ascii_lower(typed));
}

std::string curl_preview_text(std::string_view method, std::string_view url,
                              const HeaderList& headers) {
    std::string out = fmt::format("curl -X {}", method.empty() ? "POST" : method);
    for (const auto& [name, value] : headers) {
        if (trim(name).empty()) continue;
        // A digest's value is no key, whatever its make.
        const auto typed = typed_name(name);
        const bool masked =
            (is_secret_header(name) || (!is_digest_header(ascii_lower(trim(typed.name))) &&
                                        is_secret_typed_value(typed.name, value))) &&
            !trim(value).empty();
        out += fmt::format(" \\\n  -H \"{}: {}\"", shown_header_name(name),
                           masked ? kSecretMask : std::string_view(value));
    }
    out += fmt::format(" \\\n  {}",
                       url.empty() ? std::string("<url>") : read_request_address(url).shown);
    return out;
}

std::vector<std::string> empty_value_header_names(const HeaderList& headers) {
    std::vector<std::string> names;
    for (const auto& [name, value] : headers) {
        if (!trim(name).empty() && trim(value).empty()) names.push_back(shown_header_name(name));
    }
    return names;
}

std::string status_pill_class(std::uint16_t status) {
    if (status >= 200 && status <= 299) return "trigger-status ok";
    if (status == 0) return "trigger-status error";
    return "trigger-status warn";
}

Result<std::string> format_json(std::string_view text) {
    if (auto error = records::json_text_error(text)) return Error{*error};
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return Error{"invalid JSON"};
    std::string out;
    records::JsonWriter writer(records::JsonStyle::Pretty, out);
    if (!write_within(document, writer, out)) {
        return Error{
            fmt::format("formatted it would be larger than {} MiB", kFormattedJsonLimit >> 20)};
    }
    return out;
}

std::optional<std::string> pretty_json_text(std::string_view text) {
    auto formatted = format_json(text);
    if (!formatted) return std::nullopt;
    return std::move(formatted).value();
}

std::string received_bytes_text(const azure::CurlResponse& response) {
    return fmt::format("{} byte{}", response.received, response.received == 1 ? "" : "s");
}

ShownResponse shown_response(const azure::CurlResponse& response) {
    ShownResponse shown{response.status, response.body, std::nullopt, std::nullopt};
    if (response.transfer_error != 0) {
        shown.failure = azure::curl_failure_text(response.transfer_error);
        // Without a status no answer came: there is nothing to mark partial.
        if (!response.is_partial()) return shown;
        const std::string came = received_bytes_text(response);
        shown.note = response.body_cut == 0
                         ? fmt::format(
                               "Partial body: the transfer failed after {}; what came is shown as "
                               "received.",
                               came)
                         : fmt::format(
                               "Partial body: the transfer failed after {}; the first {} KiB are "
                               "shown.",
                               came, azure::kCurlBodyLimit >> 10);
        return shown;
    }
    if (response.body_cut != 0) {
        shown.note = fmt::format(
            "Only the first {} KiB of the response is shown: {} more bytes were not read.",
            azure::kCurlBodyLimit >> 10, response.body_cut);
        return shown;
    }
    auto formatted = format_json(response.body);
    if (formatted) {
        shown.body = std::move(formatted).value();
    } else if (const auto start = trim(response.body);
               start.starts_with('{') || start.starts_with('[')) {
        shown.note = fmt::format("Shown as received, not formatted: {}.", formatted.error());
    }
    return shown;
}

ShownResponse shown_failure(std::string text) {
    return {0, std::move(text), std::nullopt, std::nullopt};
}

PackedTexts request_secrets(const RequestAddress& address, const HeaderList& headers,
                            std::string_view body) {
    RequestNeedles needles;
    // The address's secrets and the values it carries of kShortestTypedValueKeptOut characters or more,
    // and their words.
    for (const auto& secret : address.secrets)
        needles.add_typed(secret);
    for (const auto& secret : address.secrets)
        needles.add_secret(secret);
    // What the rule finds in a value under its name: the whole value under a secret name, else
    // each secret in it (a password pair of a connection string, a password argument...).
    const auto add_found = [&needles](std::string_view name, std::string_view value) {
        for (const auto& [from, to] : TypedValueName(name).secret_spans(value))
            needles.add_secret(value.substr(from, to - from));
    };
    for (const auto& [name, value] : headers) {
        const auto typed = typed_name(name);
        needles.add_credentials(typed.pasted);
        needles.add_typed(typed.pasted);
        const std::string lower = ascii_lower(trim(typed.name));
        if (is_secret_header(name) || is_secret_typed_value(typed.name, value)) {
            needles.add_credentials(value);
            needles.add_typed(value);
        } else if (!is_standard_header(lower)) {
            needles.add_typed(value);
        }
        if (!is_standard_header(lower)) add_found(typed.name, value);
        // Each cookie on its own, as a server that parses them echoes them.
        if (lower == "cookie") {
            for (const auto& cookie : cookie_pairs(value)) {
                add_found(cookie.name, cookie.value);
                needles.add_typed(cookie.value);
            }
        }
        // An address in a header's value ("Referer", a copy source) carries its own secrets.
        if (value.find("://") != std::string::npos) {
            for (const auto& secret : read_request_address(value).secrets)
                needles.add_secret(secret);
        }
    }
    // What the rule finds in the body as a whole: a JSON member, a pair, an XML element, a token...
    for (const auto& [from, to] : secret_spans("", body))
        needles.add_secret(body.substr(from, to - from));
    // Each value of the body under its name, the name read once for all the values under it in a
    // row: the elements of an array, or the same name again (a key in each of many YAML
    // documents). A name lasts for its value alone: one that is no part of the body (decoded from
    // its escapes, in room a later name may take) is kept in a copy.
    std::optional<TypedValueName> last_name;
    std::string_view last_name_text;  // in the body, or in last_name_copy
    std::string last_name_copy;
    const auto in_body = [body](std::string_view name) {
        const auto at = reinterpret_cast<std::uintptr_t>(name.data());
        const auto start = reinterpret_cast<std::uintptr_t>(body.data());
        return at >= start && at - start <= body.size() &&
               name.size() <= body.size() - (at - start);
    };
    for_each_body_value(body, [&](std::string_view name, std::string_view value) {
        const bool same_place = name.data() == last_name_text.data() &&
                                name.size() == last_name_text.size() &&
                                last_name_text.data() != last_name_copy.data();
        if (!last_name || (!same_place && name != last_name_text)) {
            last_name.reset();
            if (in_body(name)) {
                last_name_text = name;
            } else {
                last_name_copy.assign(name);
                last_name_text = last_name_copy;
            }
            last_name.emplace(last_name_text);
        }
        for (const auto& [from, to] : last_name->secret_spans(value))
            needles.add_secret(value.substr(from, to - from));
        needles.add_typed(value);
    });
    return std::move(needles).take();
}

std::string body_for_log(std::string_view body, const PackedTexts& secrets, BodyEnd end,
                         std::string_view raw_body) {
    std::string raw_decoded;
    if (!raw_body.empty()) {
        auto decoded = decoded_with_latin1_secrets_masked(raw_body, secrets, end);
        if (!decoded) return std::string(kTooManyToMask);
        // From the first character that is no white space, as the body is.
        raw_decoded = std::move(*decoded);
        body = std::string_view(raw_decoded);
        body.remove_prefix(trim(body).data() - body.data());
    }
    // A needle shorter than a typed value always kept out (a short password the rule found, the
    // first characters of a secret a parser quotes) is masked where it is a word of its own, not
    // inside others ("ops" in "shops").
    const SpelledNeedles needles(secrets, kShortestTypedValueKeptOut, kMostMaskingNodes);
    // What the request carried, in any spelling, and what the app settings' rule finds in the
    // text, whoever wrote it: a server's answer may carry secrets of its own (a signed address it
    // redirects to, a code, a key it lists). A text cut short, by the transfer or by the cut below,
    // may end inside a secret: that end goes too, however few of the secret's characters it
    // holds. It is looked for in the text as it came, so a secret that begins with a shorter one
    // is still seen.
    const auto masked = [&needles](std::string_view text,
                                   bool cut_short) -> std::optional<std::string> {
        auto found = needles.find(text);
        if (found.too_many) return std::nullopt;
        const Spans own = secret_spans("", text);
        found.spans.insert(found.spans.end(), own.begin(), own.end());
        // So does a secret of the server's own that only its start tells, from its mark or its
        // password's start ("ghp_A1b2C3…", "postgres://app:Winter2024xy…").
        if (const std::size_t start =
                cut_short ? std::min(found.cut_start, secret_forms::cut_secret_start(text))
                          : text.size();
            start < text.size()) {
            found.spans.emplace_back(start, text.size());
        }
        const Spans spans = merged_spans(std::move(found.spans));
        // A whole answer that is JSON stays JSON.
        if (!cut_short) {
            if (auto document = masked_json_document(text, spans, kSecretMask)) return document;
        }
        std::string out(text);
        replace_spans(out, spans, kSecretMask);
        return out;
    };
    // A character cut short and decoded lossily ends the body in U+FFFD: it was cut short too.
    const bool cut_short = end == BodyEnd::CutShort || body.ends_with("\xEF\xBF\xBD");
    const std::size_t kept = utf8_prefix_bytes(body, kLoggedBodyLimit);
    const auto logged = masked(body.substr(0, kept), cut_short || kept < body.size());
    if (!logged) return std::string(kTooManyToMask);
    if (kept == body.size()) return *logged;
    return fmt::format("{}… ({} more bytes not logged)", *logged, body.size() - kept);
}

std::optional<std::string> json_file_stem(std::string_view file_name) {
    constexpr std::string_view kEnding = ".json";
    if (!file_name.ends_with(kEnding)) return std::nullopt;
    return std::string(file_name.substr(0, file_name.size() - kEnding.size()));
}

void set_header(HeaderList& headers, std::string_view name, std::string_view value) {
    const std::string wanted = ascii_lower(name);
    for (auto& [existing, existing_value] : headers) {
        if (existing.size() == name.size() && ascii_lower(existing) == wanted) {
            existing_value = std::string(value);
            return;
        }
    }
    headers.emplace_back(std::string(name), std::string(value));
}

std::optional<std::string> apim_name_from_url(std::string_view url) {
    // Host names are read in any letter case; a service's name is its gateway's first label.
    const std::string host = ascii_lower(read_request_address(url).host);
    const std::string suffix = fmt::format(".{}", azure::kApimGatewayDomain);
    if (!host.ends_with(suffix)) return std::nullopt;
    return host.substr(0, host.size() - suffix.size());
}

std::string shorten_callback_url(std::string_view url) {
    // Counted in characters, so a cut never splits one.
    if (utf8_prefix_bytes(url, 80) == url.size()) return std::string(url);
    return fmt::format("{}...{}", url.substr(0, utf8_prefix_bytes(url, 40)),
                       url.substr(utf8_suffix_start(url, 30)));
}

}  // namespace zolm::features
