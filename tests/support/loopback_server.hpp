#pragma once
// An HTTP server on 127.0.0.1 for tests of what the program sends. Any method on "/status/{n}"
// is answered with status n and the request's own body; "/slow/{ms}" answers 200 after that many
// milliseconds; "/held/{n}" answers as "/status/{n}" once the test calls release(). Answers that
// break off: "/cut/{announced}/{sent}" answers 200 ("/cut/{announced}/{sent}/{n}" status n),
// announces a body of `announced` bytes (the request's body over and over, "x" when it has none),
// sends `sent` of them and closes the connection; "/drip/{announced}/{first}" sends the first
// bytes at once, then one every 50 ms for as long as the client stays.
// "/echo/{n}/{style}" answers status n with a JSON array of what the request carried that a
// server might echo: its Authorization header, the values of its headers whose names begin with
// "X-" (in the server's order of names) and its query, each written with the JSON escapes of
// `style` (EscapeStyle). Every request is remembered. A proxy from the environment would take the
// requests elsewhere, so the server removes the proxy variables of the test process.

#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zolm::testing {

// How a server's JSON writer spells the strings it echoes:
// - "plain": only a quote, a backslash and control characters escaped;
// - "web": also "+", "&", "<", ">", "'" and "=" as "\u00XX" with upper-case hex, and "/" as "\/"
//   (what common web frameworks do by default);
// - "lower": as "web" with lower-case hex digits;
// - "every": every character but ASCII letters and digits as "\uXXXX" (a pair of them beyond the
//   first plane).
inline std::string json_escaped(const std::string& text, const std::string& style) {
    const bool lower = style == "lower";
    const auto unit = [lower](std::uint32_t value) {
        char out[16];
        std::snprintf(out, sizeof out, lower ? "\\u%04x" : "\\u%04X", value);
        return std::string(out);
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (style == "every" && !std::isalnum(c)) {
            // One UTF-8 character as its code point.
            const std::size_t size = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            std::uint32_t point = size == 1 ? c : c & (0x7F >> size);
            for (std::size_t k = 1; k < size; ++k)
                point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            if (point >= 0x10000) {
                out += unit(0xD800 + ((point - 0x10000) >> 10));
                out += unit(0xDC00 + ((point - 0x10000) & 0x3FF));
            } else {
                out += unit(point);
            }
            i += size;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 ||
                   (style != "plain" && std::string_view("+&<>'=").find(static_cast<char>(c)) !=
                                            std::string_view::npos)) {
            out += unit(c);
        } else if (style != "plain" && c == '/') {
            out += "\\/";
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

// What the server saw of one request.
struct SeenRequest {
    std::string method;
    std::string path;  // with its query
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class LoopbackServer {
  public:
    LoopbackServer() {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
        const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            res.status = std::stoi(req.matches[1]);
            res.set_content(req.body, "application/json");
        };
        const auto slow = [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(req.matches[1])));
            res.set_content("late", "text/plain");
        };
        for (const char* pattern : {R"(/status/(\d+))"}) {
            server_.Get(pattern, echo);
            server_.Post(pattern, echo);
            server_.Put(pattern, echo);
            server_.Patch(pattern, echo);
            server_.Delete(pattern, echo);
        }
        const auto held = [this, echo](const httplib::Request& req, httplib::Response& res) {
            {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [this] { return release_; });
            }
            echo(req, res);
        };
        server_.Get(R"(/held/(\d+))", held);
        server_.Post(R"(/held/(\d+))", held);
        const auto cut = [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            const std::size_t sent = std::stoul(req.matches[2]);
            const std::string fill = req.body.empty() ? "x" : req.body;
            if (req.matches[3].matched) res.status = std::stoi(req.matches[3]);
            res.set_content_provider(
                std::stoul(req.matches[1]), "text/plain",
                [sent, fill](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // Returning false ends the answer there and closes the connection.
                    if (offset >= sent) return false;
                    std::string bytes;
                    while (bytes.size() < sent)
                        bytes += fill;
                    return sink.write(bytes.data() + offset, sent - offset);
                });
        };
        const auto drip = [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            const std::size_t first = std::stoul(req.matches[2]);
            res.set_content_provider(
                std::stoul(req.matches[1]), "text/plain",
                [first](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset < first) {
                        const std::string bytes(first - offset, 'x');
                        return sink.write(bytes.data(), bytes.size());
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    return sink.write("x", 1);
                });
        };
        const auto echo_json = [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            const std::string style = req.matches[2];
            std::vector<std::string> echoed;
            if (req.has_header("Authorization"))
                echoed.push_back(req.get_header_value("Authorization"));
            for (const auto& [name, value] : req.headers) {
                if (name.size() > 2 && (name[0] == 'X' || name[0] == 'x') && name[1] == '-')
                    echoed.push_back(value);
            }
            const auto query = req.target.find('?');
            if (query != std::string::npos) echoed.push_back(req.target.substr(query + 1));
            std::string body = "[";
            for (const auto& text : echoed)
                body += (body.size() > 1 ? ",\"" : "\"") + json_escaped(text, style) + "\"";
            res.status = std::stoi(req.matches[1]);
            res.set_content(body + "]", "application/json");
        };
        server_.Get(R"(/slow/(\d+))", slow);
        const char* cut_pattern = R"(/cut/(\d+)/(\d+)(?:/(\d+))?)";
        server_.Get(cut_pattern, cut);
        server_.Get(R"(/drip/(\d+)/(\d+))", drip);
        server_.Post(cut_pattern, cut);
        server_.Get(R"(/echo/(\d+)/(\w+))", echo_json);
        server_.Post(R"(/echo/(\d+)/(\w+))", echo_json);
        server_.Post(R"(/slow/(\d+))", slow);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        release();
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Lets the requests to "/held/{n}" have their answers, now and from then on.
    void release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }
    std::vector<SeenRequest> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    void remember(const httplib::Request& req) {
        SeenRequest seen{
            req.method, req.target, req.get_header_value("Content-Type"), {}, req.body};
        for (const auto& [name, value] : req.headers)
            seen.headers.emplace_back(name, value);
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(seen));
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<SeenRequest> seen_;
    std::condition_variable released_;
    bool release_ = false;
};

// A loopback port that was free a moment ago and has no listener: connections are refused.
inline int free_loopback_port() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

}  // namespace zolm::testing
