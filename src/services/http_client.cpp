/*
 * Sends one HTTP or HTTPS request at a time through libcurl and returns the whole answer in
 * memory, or an error text. A request is checked first, then turned into options on an easy handle
 * that the client keeps between calls so that connections can be reused. While the transfer runs,
 * libcurl calls back into two functions that fill an Exchange on the stack of send, and the
 * response is moved out of it at the end. Redirects and error statuses come back as ordinary
 * responses; an Error means the request was refused, the transfer failed or the body was too
 * large.
 */
#include "services/http_client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/text.hpp"

namespace zolm::services {

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// The function-local static runs its initialiser once even when several threads send their first
// request together; the others wait until it has finished.
void global_init() {
    // libcurl's global state must be set up before the first handle, once per process; it is
    // never torn down because handles may outlive any owner we could tie it to.
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialised;
}

bool iequals(std::string_view a, std::string_view b) {
    return ascii_lower(a) == ascii_lower(b);
}

// State of one transfer, reached by both callbacks through their user pointer. It lives on the
// stack of send, so it must outlast curl_easy_perform and no longer be referenced by the handle
// afterwards.
struct Exchange {
    std::size_t max_body = 0;
    bool body_too_large = false;
    HttpResponse response;
};

// Appends one chunk, as libcurl hands the body over in pieces. The limit is tested before
// appending, so the stored body never exceeds max_body: with a limit of 10 and 8 bytes held, a
// chunk of 2 is kept and a chunk of 3 ends the transfer. The flag tells send why it ended.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    if (exchange.response.body.size() + bytes > exchange.max_body) {
        exchange.body_too_large = true;
        return 0;  // aborts the transfer
    }
    exchange.response.body.append(data, bytes);
    return bytes;
}

// Called by libcurl once per header line, status lines and the closing blank line included. Every
// path returns the full byte count, because any other value would make libcurl abort the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        // A new status line (after "100 Continue" or an interim answer): only the final
        // answer's headers count.
        exchange.response.headers.clear();
        return bytes;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return bytes;
    exchange.response.headers.push_back(
        {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
    return bytes;
}

}  // namespace

// Accepts letters, digits and the listed punctuation only, and refuses empty text. A space, colon
// or line break in a method or header name would otherwise change how the request is parsed.
bool is_http_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            return true;
        }
        return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

bool is_clean_header_value(std::string_view value) {
    // The explicit length 3 is needed because the set itself contains a NUL; built from the bare
    // literal, the view would stop before it and NULs would pass.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool has_http_scheme(std::string_view url) {
    const auto lower = ascii_lower(url.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// Names match without regard to ASCII case. When a header was sent several times the first one
// received wins; a header present with an empty value gives an empty string, not nullopt.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& h : headers) {
        if (iequals(h.name, name)) return h.value;
    }
    return std::nullopt;
}

// Gives the number with its reason phrase: 404 becomes "404 Not Found", while a code outside the
// table, such as 299, becomes "299 <unknown status code>".
std::string http_status_text(int status) {
    static constexpr std::pair<int, std::string_view> kReasons[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {208, "Already Reported"},
        {226, "IM Used"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    for (const auto& [code, reason] : kReasons) {
        if (code == status) return fmt::format("{} {}", status, reason);
    }
    return fmt::format("{} <unknown status code>", status);
}

// Keeps the libcurl type inside this source file. The pointer stays empty until the first request
// that passes its checks.
struct HttpClient::Handle {
    EasyPtr easy;
};

HttpClient::HttpClient(HttpOptions options)
    : options_(std::move(options)), handle_(std::make_unique<Handle>()) {}

HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

// Reuses one easy handle without a lock, so two threads must not call this on the same client at
// once. The checks come before any libcurl work, so a refused request leaves the handle and its
// connection untouched.
Result<HttpResponse> HttpClient::send(const HttpRequest& request) {
    if (!has_http_scheme(request.url)) {
        return Error{"only http and https addresses are accepted"};
    }
    if (!is_http_token(request.method)) return Error{"invalid request method"};
    for (const auto& h : request.headers) {
        // The name is safe to show; the value may be a credential and is never repeated.
        if (!is_http_token(h.name)) return Error{"invalid header name"};
        if (!is_clean_header_value(h.value)) {
            return Error{fmt::format("header {} holds a line break or NUL", h.name)};
        }
    }

    global_init();
    // A client that was moved from has no Handle left; it gets a new one here and can send again.
    if (!handle_) handle_ = std::make_unique<Handle>();
    if (!handle_->easy) {
        handle_->easy.reset(curl_easy_init());
        if (!handle_->easy) return Error{"cannot create an HTTP handle"};
    } else {
        // Clears the previous request's settings but keeps its open connection for this one.
        curl_easy_reset(handle_->easy.get());
    }
    CURL* curl = handle_->easy.get();

    SlistPtr headers;
    auto add_header = [&headers](const std::string& line) -> bool {
        // Appending returns the head of the list, which for a non-empty list is the pointer
        // already owned. Ownership is therefore released before reset, which would otherwise free
        // the list it is about to hold. On failure the old list stays owned and is freed on
        // return.
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (!next) return false;
        (void)headers.release();
        headers.reset(next);
        return true;
    };
    bool has_content_type = false;
    for (const auto& h : request.headers) {
        has_content_type = has_content_type || iequals(h.name, "Content-Type");
        // "Name:" alone would make libcurl drop the header; "Name;" sends it empty.
        const auto line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        if (!add_header(line)) return Error{"out of memory"};
    }
    // POST, PUT and PATCH count as carrying a body even when it is empty, so they go out with an
    // explicit length of 0. Other methods do so only when a body was given.
    const bool carries_body = !request.body.empty() || request.method == "POST" ||
                              request.method == "PUT" || request.method == "PATCH";
    // libcurl's own additions would change what the server sees: no form content type the caller
    // did not ask for, and no "Expect: 100-continue" pause before larger bodies.
    if (carries_body && !has_content_type && !add_header("Content-Type:")) {
        return Error{"out of memory"};
    }
    if (!add_header("Expect:")) return Error{"out of memory"};

    Exchange exchange;
    exchange.max_body = options_.max_body_bytes;
    char error_buffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is handed to the caller as it came, for example a 302 with its Location header.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process and
    // does not suit threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options_.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout.count()));
    if (!options_.ca_file.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, options_.ca_file.c_str());
        // With a CA file given, the default certificate directory is switched off, so that
        // authorities found there do not count as well.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);

    if (request.method == "GET" && !carries_body) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD" && !carries_body) {
        // Tells libcurl to expect no body; with only the method word changed to HEAD it would wait
        // for the bytes announced by Content-Length.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (carries_body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The length is stated because the body may contain NULs, and libcurl would otherwise
        // measure it as a C string. The body is not copied, so the request must stay alive during
        // the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        // The POST option sets up the sending of the body, and this replaces only the method word:
        // a PUT with "abc" goes out as PUT with a length of 3.
        if (request.method != "POST") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    const CURLcode code = curl_easy_perform(curl);
    // The settings point into this frame; none may outlive it.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);

    // Tested before the result code, since the abort by on_body also shows up there, as a general
    // write error that would hide the real reason.
    if (exchange.body_too_large) {
        return Error{fmt::format("response body larger than {} bytes", options_.max_body_bytes)};
    }
    if (code != CURLE_OK) {
        // The buffer holds the more detailed text when libcurl wrote one; it may stay empty, and
        // then the general text for the code is used.
        const std::string_view detail(error_buffer);
        return Error{detail.empty() ? std::string(curl_easy_strerror(code)) : std::string(detail)};
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    exchange.response.status = static_cast<int>(status);
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return; without it the body would be copied.
    return std::move(exchange.response);
}

}  // namespace zolm::services
