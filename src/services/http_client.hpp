#pragma once
// A small HTTPS client over libcurl: one request at a time, each bounded in time, with the
// connection kept for the next request of the same client.
//
// Only http and https addresses are accepted and redirects are never followed, so a request (and
// its Authorization header) goes exactly where the caller sent it. Error texts come from libcurl
// and never repeat request headers or bodies.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace zolm::services {

struct HttpOptions {
    // Test only: the certificate file that becomes the one trust anchor of the client (a
    // self-signed certificate of a loopback stand-in). Empty: the system's trust store.
    std::string ca_file;
    std::chrono::milliseconds connect_timeout{15'000};
    // The whole exchange, connection included; no request waits longer.
    std::chrono::milliseconds total_timeout{60'000};
    // A larger response body fails the request instead of filling the memory.
    std::size_t max_body_bytes = 64u << 20;
};

struct HttpHeader {
    std::string name;
    std::string value;
    bool operator==(const HttpHeader&) const = default;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;  // sent for every method when not empty; always sent by POST, PUT and PATCH
};

struct HttpResponse {
    int status = 0;
    std::vector<HttpHeader> headers;  // of the final answer, in arrival order, values trimmed
    std::string body;                 // raw bytes

    // The first header of that name (ASCII case-insensitive).
    std::optional<std::string> header(std::string_view name) const;
};

// The pieces of a request that both this client and the curl program check before sending.
// An HTTP token (a method, a header name): one or more of A-Z a-z 0-9 ! # $ % & ' * + - . ^ _ ` |
// ~.
bool is_http_token(std::string_view text);
// A header value without a line break or NUL, which would start a header of its own.
bool is_clean_header_value(std::string_view value);
// An address that starts with "http://" or "https://", in any letter case.
bool has_http_scheme(std::string_view url);

// "404 Not Found"; "599 <unknown status code>" for a number without a standard reason phrase.
std::string http_status_text(int status);

class HttpClient {
  public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient();
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;

    // Any HTTP answer is a response, whatever its status; an error text when no answer came
    // (refused address, connection, TLS, time-out, oversized body).
    Result<HttpResponse> send(const HttpRequest& request);

    const HttpOptions& options() const { return options_; }

  private:
    struct Handle;
    HttpOptions options_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace zolm::services
