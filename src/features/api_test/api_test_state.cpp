#include "features/api_test/api_test_state.hpp"

#include <algorithm>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/replace_spans.hpp"
#include "base/secret_mask.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "features/common/url_user_info.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"
#include "services/azure/api_management.hpp"
#include "services/azure/curl_failure.hpp"
#include "services/azure/service_bus_sas.hpp"
#include "services/base64.hpp"

namespace zolm::features {

namespace {

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

struct Span {
    std::size_t at = 0;
    std::size_t size = 0;
    bool user_info = false;  // "user:password", which an "@" follows
};

// Where the address starts after its scheme ("https://"); at the start when it has none, as curl
// reads "user:pass@host/x" too.
std::size_t after_scheme(std::string_view url) {
    const auto mark = url.find("://");
    if (mark == std::string_view::npos || mark == 0) return 0;
    const auto scheme = url.substr(0, mark);
    if (!std::all_of(scheme.begin(), scheme.end(), is_scheme_char)) return 0;
    return mark + 3;
}

// "code" and "sig" (a function key, a callback's signature) in any letter case and
// percent-encoded: the server reads them so.
bool is_key_parameter(std::string_view name) {
    if (name.size() > 12) return false;  // "%63%6F%64%65" at most
    const std::string lower = ascii_lower(percent_decode(name));
    return lower == "code" || lower == "sig";
}

// What starts a parameter, and so ends the one before: the query, its separators, the fragment,
// and ";", which some servers take for "&".
bool starts_parameter(char c) {
    return c == '?' || c == '&' || c == '#' || c == ';';
}

// Where an address's secrets stand, in order of their start: its user information ("user:password"
// before the host's "@", whatever the password holds) and the values of its "code" and "sig"
// parameters. The parameters are read from the first "?" or "#" on, in the query and the
// fragment, after every "?" too (an address inside a parameter has a query of its own), and
// whatever the user information holds: where an address can be read two ways
// ("host:/x?code=K@y"), what either reading takes for a key is a secret, and the user information
// may hold parameters.
std::vector<Span> url_secret_spans(std::string_view url) {
    std::vector<Span> spans;
    const auto start = after_scheme(url);
    if (const auto size = url_user_info_size(url.substr(start)); size && *size != 0) {
        spans.push_back({start, *size, true});
    }
    for (auto i = url.find_first_of("?#", start); i < url.size();) {
        auto eq = i + 1;
        while (eq < url.size() && url[eq] != '=' && !starts_parameter(url[eq]))
            ++eq;
        if (eq == url.size() || url[eq] != '=') {
            i = eq;
            continue;
        }
        auto end = eq + 1;
        while (end < url.size() && !starts_parameter(url[end]))
            ++end;
        if (end > eq + 1 && is_key_parameter(url.substr(i + 1, eq - i - 1))) {
            spans.push_back({eq + 1, end - eq - 1, false});
        }
        i = end;
    }
    return spans;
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

}  // namespace

Result<azure::CurlRequest> api_test_request(std::string_view method, std::string_view url,
                                            const HeaderList& headers, std::string_view body) {
    const auto trimmed_url = trim(url);
    if (trimmed_url.empty()) return Error{"URL is empty"};
    azure::CurlRequest request;
    request.method = ascii_upper(trim(method));
    request.url = std::string(trimmed_url);
    bool has_content_type = false;
    for (const auto& [name, value] : headers) {
        const auto trimmed = trim(name);
        if (trimmed.empty()) continue;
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
    const std::string lower = ascii_lower(trim(name));
    if (lower == "authorization" || lower == "proxy-authorization" || lower == "cookie") {
        return true;
    }
    for (const std::string_view part : {"key", "token", "secret", "signature", "password", "sas"}) {
        if (lower.find(part) != std::string::npos) return true;
    }
    return false;
}

std::string curl_preview_text(std::string_view method, std::string_view url,
                              const HeaderList& headers) {
    std::string out = fmt::format("curl -X {}", method.empty() ? "POST" : method);
    for (const auto& [name, value] : headers) {
        if (trim(name).empty()) continue;
        const bool masked = is_secret_header(name) && !trim(value).empty();
        out += fmt::format(" \\\n  -H \"{}: {}\"", name,
                           masked ? kSecretMask : std::string_view(value));
    }
    out += fmt::format(" \\\n  {}", url.empty() ? std::string("<url>") : mask_url_secrets(url));
    return out;
}

std::vector<std::string> empty_value_header_names(const HeaderList& headers) {
    std::vector<std::string> names;
    for (const auto& [name, value] : headers) {
        if (!trim(name).empty() && trim(value).empty()) names.push_back(name);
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

std::vector<std::string> request_secrets(std::string_view url, const HeaderList& headers) {
    std::vector<std::string> secrets;
    const auto add = [&secrets](std::string_view value) {
        value = trim(value);
        if (value.empty()) return;
        secrets.emplace_back(value);
        if (auto decoded = percent_decode(value); decoded != value) {
            secrets.push_back(std::move(decoded));
        }
    };
    for (const auto& [at, size, user_info] : url_secret_spans(url)) {
        const auto value = url.substr(at, size);
        add(value);
        if (!user_info) continue;
        // A password alone too; a user name is no secret of its own.
        const auto colon = value.find(':');
        if (colon == std::string_view::npos) continue;
        add(value.substr(colon + 1));
        // Without an Authorization header of the request's own, curl sends the address's user
        // and password, percent-decoded, as Basic credentials: "Basic " and base64 of
        // "user:password".
        add(services::base64_encode(percent_decode(value.substr(0, colon)) + ":" +
                                    percent_decode(value.substr(colon + 1))));
    }
    for (const auto& [name, value] : headers) {
        if (!is_secret_header(name)) continue;
        add(value);
        // The credentials after a scheme ("Bearer {token}", "Basic {user:password}").
        if (const auto blank = trim(value).find(' '); blank != std::string_view::npos) {
            add(trim(value).substr(blank));
        }
    }
    // The longest first, each once (an address may repeat a key in many parameters).
    std::sort(secrets.begin(), secrets.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    secrets.erase(std::unique(secrets.begin(), secrets.end()), secrets.end());
    return secrets;
}

std::string body_for_log(std::string_view body, const std::vector<std::string>& secrets) {
    const std::string masked = azure::mask_secrets(std::string(body), secrets);
    const std::size_t kept = utf8_prefix_bytes(masked, kLoggedBodyLimit);
    if (kept == masked.size()) return masked;
    return fmt::format("{}… ({} more bytes not logged)", std::string_view(masked).substr(0, kept),
                       masked.size() - kept);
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
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    auto rest = url.substr(scheme_end + 3);
    rest = rest.substr(0, rest.find("://"));
    const auto host = rest.substr(0, rest.find('/'));
    const std::string suffix = fmt::format(".{}", azure::kApimGatewayDomain);
    if (!host.ends_with(suffix)) return std::nullopt;
    return std::string(host.substr(0, host.size() - suffix.size()));
}

std::string shorten_callback_url(std::string_view url) {
    // Counted in characters, so a cut never splits one.
    if (utf8_prefix_bytes(url, 80) == url.size()) return std::string(url);
    return fmt::format("{}...{}", url.substr(0, utf8_prefix_bytes(url, 40)),
                       url.substr(utf8_suffix_start(url, 30)));
}

std::string mask_url_secrets(std::string_view url) {
    // Overlapping spans become one: what either reading of the address holds is hidden.
    Spans spans;
    for (const auto& [at, size, user_info] : url_secret_spans(url))
        spans.emplace_back(at, at + size);
    std::string out(url);
    replace_spans(out, merged_spans(std::move(spans)), kSecretMask);
    return out;
}

std::string url_for_log(std::string_view url) {
    const auto start = after_scheme(url);
    std::string out(url.substr(0, start));
    url.remove_prefix(start);
    const auto size = url_user_info_size(url);
    const auto query = std::min(url.find_first_of("?#"), url.size());
    if (!size) {
        out += url.substr(0, query);
    } else if (query < *size) {
        // "host:/x?code=K@y" is a host with a key in its query, or a user with a password that
        // runs to the "@" and holds a "?": only what comes before the ":", the host of the one and
        // the user of the other, is secret in neither.
        out += url.substr(0, url.find(':'));
    } else {
        const auto rest = url.substr(*size + 1);
        out += rest.substr(0, rest.find_first_of("?#"));
    }
    return out;
}

}  // namespace zolm::features
