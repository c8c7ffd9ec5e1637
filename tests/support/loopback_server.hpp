#pragma once
// An HTTP server on 127.0.0.1 for tests of what the program sends. Any method on "/status/{n}"
// is answered with status n and the request's own body; "/slow/{ms}" answers 200 after that many
// milliseconds. Every request is remembered. A proxy from the environment would take the requests
// elsewhere, so the server removes the proxy variables of the test process.

#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zolm::testing {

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
        server_.Get(R"(/slow/(\d+))", slow);
        server_.Post(R"(/slow/(\d+))", slow);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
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
