#include "services/azure/curl_post.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "services/azure/curl_address.hpp"
#include "services/child_process.hpp"
#include "services/http_client.hpp"

namespace zolm::azure {

namespace {

// A value of curl's configuration: between double quotes, with its backslashes, quotes and tabs
// escaped (line breaks, which would end it, were refused before).
std::string config_value(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\t') {
            out += "\\t";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

Result<CurlInvocation> curl_invocation(const CurlRequest& request) {
    // curl reads "file://", "@file" and its other schemes as readily as web addresses; only a
    // web address may come from the caller, and the address never appears in the error text
    // because a trigger's address carries its signature.
    if (!is_sendable_url(request.url)) {
        return Error{"Refused to send: only http:// and https:// addresses can be requested."};
    }
    if (!services::is_http_token(request.method)) {
        return Error{
            "Refused to send: the method is not one word of letters, digits and "
            "!#$%&'*+-.^_`|~."};
    }
    CurlInvocation invocation;
    // "-q" first: no ~/.curlrc may change what is sent or what comes back ("-i" there would put
    // the answer's headers into its body).
    invocation.arguments = {"-q", "-s", "-w", "\n%{http_code}", "-X", request.method};
    for (std::size_t i = 0; i < request.headers.size(); ++i) {
        const auto& [name, value] = request.headers[i];
        if (auto refused = header_refusal(i + 1, name, value)) return Error{std::move(*refused)};
        // A blank value gives "Name: " and so no header at all: curl sends a header only with
        // something after its colon (and then leaves out one of its own of that name).
        invocation.config += "header = " + config_value(name + ": " + value) + "\n";
    }
    invocation.config += "url = " + config_value(request.url) + "\n";
    if (request.body) {
        // From standard input, so a body that starts with "@" is sent as text, never read as a
        // file, and the body does not show in the process list.
        invocation.arguments.insert(invocation.arguments.end(), {"--data-binary", "@-"});
    }
    // "--globoff": otherwise curl would expand brackets and braces in an address into several
    // requests.
    invocation.arguments.insert(
        invocation.arguments.end(),
        {"--max-time", std::to_string(std::max<long long>(1, request.time_limit.count())),
         "--globoff", "-K", services::inherited_input_path(0)});
    return invocation;
}

std::optional<std::string> header_refusal(std::size_t place, std::string_view name,
                                          std::string_view value) {
    // A header starts with its name, which as a token can never begin with "@" (curl's "read
    // headers from this file"); a line break in the value would add headers of its own.
    std::string_view why;
    if (name.find_first_of(": \t") != std::string_view::npos) {
        why = "a name may not hold ':' or a blank";
    } else if (!services::is_http_token(name)) {
        why = "a name is one word of letters, digits and !#$%&'*+-.^_`|~";
    } else if (!services::is_clean_header_value(value)) {
        why = "its value holds a line break";
    } else {
        return std::nullopt;
    }
    return fmt::format("Refused to send: header {}: {}.", place, why);
}

Result<CurlResponse> send_with_curl(const CurlRequest& request) {
    auto invocation = curl_invocation(request);
    if (!invocation) return Error{invocation.error()};
    services::ChildCommand command;
    command.program = "curl";
    command.args = std::move(invocation.value().arguments);
    command.inherited_inputs = {std::move(invocation.value().config)};
    command.stdin_bytes = request.body;
    // The body, and the status line curl writes after it.
    command.max_out = kCurlBodyLimit;
    const auto outcome = services::run_child(command);
    if (!outcome.started) return Error{fmt::format("curl failed: {}", outcome.start_error)};
    auto response = outcome.out_dropped == 0
                        ? read_curl_output(outcome.out + outcome.out_tail)
                        : read_cut_curl_output(outcome.out, outcome.out_tail, outcome.out_dropped);
    // Without a status curl got no answer; with one, ending with an error means the body broke
    // off. The exit code says why: with "-s" curl writes no message of its own.
    response.transfer_error = outcome.exit_code;
    return response;
}

Result<CurlResponse> post_json_with_curl(std::string_view url, std::string_view body) {
    CurlRequest request;
    request.method = "POST";
    request.url = std::string(url);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::string(body);
    return send_with_curl(request);
}

std::uint16_t parse_status_code(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return 0;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return 0;
    }
    return static_cast<std::uint16_t>(value);
}

CurlResponse read_curl_output(std::string_view output) {
    const std::string decoded = to_utf8_lossy(output);
    const std::string_view text = trim(decoded);
    const auto last_break = text.rfind('\n');
    CurlResponse response;
    if (last_break == std::string_view::npos) {
        response.status = parse_status_code(text);
    } else {
        response.status = parse_status_code(text.substr(last_break + 1));
        response.body = text.substr(0, last_break);
    }
    // The body as it came is all before the line feed of the status line (the last line that is
    // not blank), white space and bytes that are no UTF-8 included.
    const auto status_end = output.find_last_not_of(" \t\r\n");
    const auto status_break =
        status_end == std::string_view::npos ? status_end : output.rfind('\n', status_end);
    response.received = status_break == std::string_view::npos ? 0 : status_break;
    if (const auto raw = output.substr(0, response.received); !is_valid_utf8(raw)) {
        response.raw_body = raw;
    }
    return response;
}

CurlResponse read_cut_curl_output(std::string_view head, std::string_view tail,
                                  std::size_t dropped) {
    const auto last_break = tail.rfind('\n');
    const auto status_line =
        last_break == std::string_view::npos ? "" : tail.substr(last_break + 1);
    // As for a whole output, only the white space before the body goes.
    const std::string decoded = to_utf8_lossy(head);
    const std::string_view trimmed = trim(decoded);
    CurlResponse response;
    response.status = parse_status_code(trim(status_line));
    response.body =
        trimmed.empty() ? std::string() : decoded.substr(trimmed.data() - decoded.data());
    response.body_cut = dropped + (last_break == std::string_view::npos ? tail.size() : last_break);
    response.received = head.size() + response.body_cut;
    if (!is_valid_utf8(head)) response.raw_body = head;
    return response;
}

}  // namespace zolm::azure
