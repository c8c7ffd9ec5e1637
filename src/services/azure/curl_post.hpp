#pragma once
// HTTP requests through the curl program (a workflow's HTTP trigger, the request tester). curl is
// told to print the response body, a line feed and the status code; the status is read from the
// last line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace zolm::azure {

// What of an answer's body is read: the rest is left out (CurlResponse::body_cut), so an answer
// without end costs no more memory than this, and the page never lays out more of one.
inline constexpr std::size_t kCurlBodyLimit = std::size_t{256} << 10;

struct CurlResponse {
    std::uint16_t status = 0;  // 0 when no HTTP answer came (curl prints 000)
    std::string body;          // at most kCurlBodyLimit bytes of it
    std::size_t body_cut = 0;  // the bytes of the body after those read
    // curl's exit code when the request failed (curl_failure_text says why): with status 0 no
    // answer came; after the status, the body is only what arrived before. 0 when curl ended well.
    int transfer_error = 0;
    // Every byte of the body that came, counted as it came: `body` is decoded (a byte that is no
    // UTF-8 widens to three) and starts after the white space before it; those cut count too.
    std::size_t received = 0;
    // The bytes of `body` as they came, white space before them included, where they are no UTF-8
    // (a server that writes its answer in ISO-8859-1): what `body` decoded lossily could no longer
    // tell apart. Empty for a body that is UTF-8.
    std::string raw_body;

    bool operator==(const CurlResponse&) const = default;
    bool is_partial() const { return status != 0 && transfer_error != 0; }
};

inline constexpr std::chrono::seconds kCurlTimeLimit{60};

struct CurlRequest {
    std::string method = "POST";
    std::string url;  // http:// or https:// only
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;  // sent unchanged on curl's standard input
    // The whole exchange, connection included: curl gives up after it.
    std::chrono::seconds time_limit = kCurlTimeLimit;
};

// How curl runs one request: the arguments after "curl", and the configuration it reads from a
// pipe it inherits ("-K /dev/fd/3"), which holds the headers and the address. Keys and signatures
// travel in headers and addresses, and a command line is readable by every local user.
struct CurlInvocation {
    std::vector<std::string> arguments;
    std::string config;

    bool operator==(const CurlInvocation&) const = default;
};

// The invocation, or why the request is refused (nothing runs then). No refusal quotes what the
// request holds: a header is named by its place in the list.
Result<CurlInvocation> curl_invocation(const CurlRequest& request);

// Why curl may not send a header, which stands at `place` (from 1) in the list the user sees:
// "Refused to send: header {place}: {why}.", naming nothing it holds (a header pasted whole into
// the name carries its value there); none when curl may send it.
std::optional<std::string> header_refusal(std::size_t place, std::string_view name,
                                          std::string_view value);

// Runs curl to its end. Only a refusal or a curl that cannot start is an error; a request that
// got no answer is status 0 with an empty body, and a transfer that failed after the status came
// is the status with the body that arrived, either with curl's exit code (`transfer_error`).
Result<CurlResponse> send_with_curl(const CurlRequest& request);

// POST of a JSON body with "Content-Type: application/json".
Result<CurlResponse> post_json_with_curl(std::string_view url, std::string_view body);

// Reads curl's standard output: trimmed, then split at its last line feed into body and status;
// `received` counts the bytes before that line feed in the output as it came.
CurlResponse read_curl_output(std::string_view output);

// The same for an output of which only the first bytes (`head`, at most kCurlBodyLimit) and the
// last ones (`tail`) were kept, `dropped` bytes between them: the body is the head (without the
// white space before it) and the status the tail's last line.
CurlResponse read_cut_curl_output(std::string_view head, std::string_view tail,
                                  std::size_t dropped);

// A status line as an unsigned decimal number from 0 to 65535 with an optional "+"; else 0.
std::uint16_t parse_status_code(std::string_view text);

}  // namespace zolm::azure
