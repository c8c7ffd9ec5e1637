#pragma once
// One port on both 127.0.0.1 and [::1], so that every loopback host name reaches it, for the
// servers of the request tests that read the bytes a client sends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace zolm::testing {

// A socket bound to the loopback address of the family (127.0.0.1 or [::1]) at the port, 0 for any,
// and listening with `listen`; -1 when that port is taken.
inline int loopback_socket(int family, int port, bool listen) {
    const int socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *v4;
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        v6->sin6_addr = in6addr_loopback;
        length = sizeof *v6;
    }
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (listen && ::listen(socket, 16) != 0)) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// One port on both 127.0.0.1 and [::1]: listened on, or without `listen` only bound, so that a
// connection to it is refused at once and nothing else can take it while the object lives. Port 0
// when none was free on both.
class LoopbackPort {
  public:
    explicit LoopbackPort(bool listen) {
        const int v4 = loopback_socket(AF_INET, 0, listen);
        if (v4 < 0) return;
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ::getsockname(v4, reinterpret_cast<sockaddr*>(&bound), &length);
        const int v6 = loopback_socket(AF_INET6, ntohs(bound.sin_port), listen);
        if (v6 < 0) {
            ::close(v4);
            return;
        }
        sockets_ = {v4, v6};
        port_ = ntohs(bound.sin_port);
    }
    ~LoopbackPort() {
        for (const int socket : sockets_)
            ::close(socket);
    }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    int port() const { return port_; }
    const std::vector<int>& sockets() const { return sockets_; }

  private:
    std::vector<int> sockets_;
    int port_ = 0;
};

}  // namespace zolm::testing
