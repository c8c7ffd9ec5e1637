#include "features/api_test/api_test_state.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/secret_mask.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "services/azure/api_management.hpp"

namespace zolm::features {

namespace {

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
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

std::optional<std::string> pretty_json_text(std::string_view text) {
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return std::nullopt;
    try {
        return document.dump(2);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a string that is not UTF-8
    }
}

std::string shown_body(const azure::CurlResponse& response) {
    auto pretty = pretty_json_text(response.body);
    return pretty ? std::move(*pretty) : response.body;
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
    const auto query = url.find('?');
    if (query == std::string_view::npos) return std::string(url);
    std::string out(url.substr(0, query + 1));
    std::string_view rest = url.substr(query + 1);
    const auto fragment = rest.find('#');
    const std::string_view tail = fragment == std::string_view::npos ? "" : rest.substr(fragment);
    rest = rest.substr(0, fragment);
    bool first = true;
    while (true) {
        const auto amp = rest.find('&');
        const std::string_view param = rest.substr(0, amp);
        if (!first) out += '&';
        first = false;
        const auto eq = param.find('=');
        const std::string_view name = param.substr(0, eq);
        if (eq != std::string_view::npos && (name == "sig" || name == "code")) {
            out.append(name).append("=").append(kSecretMask);
        } else {
            out.append(param);
        }
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    out.append(tail);
    return out;
}

std::string url_for_log(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::string(url);
    const auto authority_start = scheme_end + 3;
    const auto authority_end = url.find('/', authority_start);
    const auto authority = url.substr(authority_start, authority_end - authority_start);
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, authority_start)) +
           std::string(url.substr(authority_start + at + 1));
}

}  // namespace zolm::features
