#pragma once
// A server on one loopback port (127.0.0.1 and [::1]) that reads each request's bytes as they came
// and writes back the bytes the test makes of them, then closes the connection, so that an answer
// may announce more than it sends, as one that breaks off does. One request at a time, each on a
// connection of its own; every request is remembered.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "loopback_port.hpp"

namespace zolm::testing {

// A header line as it came, and its name and value (after the ":" and the blanks that follow it);
// a line without ":" has neither.
struct HeaderField {
    std::string_view line;
    std::string_view name;
    std::string_view value;
};

// One request as the server read it.
struct RawRequest {
    std::string head;  // the request line and the header lines parted by CRLF, no blank line
    std::string body;  // the bytes its Content-Length announced

    std::string_view request_line() const {
        return std::string_view(head).substr(0, head.find("\r\n"));
    }
    // What stands between the method and the version: the path with its query.
    std::string_view target() const {
        const auto line = request_line();
        const auto first = line.find(' ');
        if (first == std::string_view::npos) return {};
        return line.substr(first + 1, line.rfind(' ') - first - 1);
    }
    std::string_view query() const {
        const auto question = target().find('?');
        return question == std::string_view::npos ? std::string_view()
                                                  : target().substr(question + 1);
    }
    std::vector<HeaderField> headers() const {
        std::vector<HeaderField> fields;
        const std::string_view text = head;
        for (auto at = text.find("\r\n"); at < text.size();) {
            const auto next = std::min(text.find("\r\n", at + 2), text.size());
            HeaderField field{text.substr(at + 2, next - at - 2), {}, {}};
            at = next;
            const auto colon = field.line.find(':');
            if (colon != std::string_view::npos) {
                field.name = field.line.substr(0, colon);
                const auto start =
                    std::min(field.line.find_first_not_of(' ', colon + 1), field.line.size());
                field.value = field.line.substr(start);
            }
            fields.push_back(field);
        }
        return fields;
    }
};

// The bytes of an answer with `status_line` ("HTTP/1.1 401 Unauthorized") and the body, whose
// Content-Length says `announced` bytes: more than the body holds makes an answer that breaks off.
inline std::string http_answer(std::string_view status_line, std::string_view body,
                               std::size_t announced,
                               std::string_view content_type = "text/plain") {
    return std::string(status_line) + "\r\nContent-Type: " + std::string(content_type) +
           "\r\nContent-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n" +
           std::string(body);
}

inline std::string http_answer(std::string_view status_line, std::string_view body) {
    return http_answer(status_line, body, body.size());
}

class RawHttpServer {
  public:
    // What the server writes back for a request: every byte, the status line included.
    using Answer = std::function<std::string(const RawRequest&)>;

    explicit RawHttpServer(Answer answer) : answer_(std::move(answer)) {
        if (listening_.port() != 0) thread_ = std::thread([this] { serve(); });
    }
    ~RawHttpServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    // 0 when no port was free on both addresses.
    int port() const { return listening_.port(); }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    RawRequest last() {
        std::lock_guard lock(mutex_);
        return received_.back();
    }

  private:
    void serve() {
        const auto& sockets = listening_.sockets();
        pollfd polled[2] = {{sockets[0], POLLIN, 0}, {sockets[1], POLLIN, 0}};
        while (!stop_) {
            // Wakes now and then to see whether the test is over.
            if (::poll(polled, 2, 50) <= 0) continue;
            for (const auto& each : polled) {
                if ((each.revents & POLLIN) == 0) continue;
                const int connection = ::accept4(each.fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) answer(connection);
            }
        }
    }

    // Reads the head and the body its Content-Length announces, then answers and closes.
    void answer(int connection) {
        std::string request;
        char buffer[4096];
        std::size_t head_end = std::string::npos;
        std::size_t wanted = std::string::npos;
        while (request.size() < wanted) {
            const auto n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
            if (head_end == std::string::npos &&
                (head_end = request.find("\r\n\r\n")) != std::string::npos) {
                std::string lower = request.substr(0, head_end);
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const auto length = lower.find("\r\ncontent-length:");
                wanted = head_end + 4 +
                         (length == std::string::npos ? 0 : std::stoul(lower.substr(length + 17)));
            }
        }
        if (head_end != std::string::npos) {
            RawRequest got{request.substr(0, head_end), request.substr(head_end + 4)};
            const std::string response = answer_(got);
            {
                // Before the answer leaves: the test looks as soon as it has it.
                std::lock_guard lock(mutex_);
                received_.push_back(std::move(got));
            }
            for (std::size_t sent = 0; sent < response.size();) {
                const auto n = ::write(connection, response.data() + sent, response.size() - sent);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
        ::close(connection);
    }

    Answer answer_;
    LoopbackPort listening_{true};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<RawRequest> received_;
};

}  // namespace zolm::testing
