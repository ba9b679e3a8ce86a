/*
 * Relays one TCP connection from a kernel-chosen loopback port to a server and counts client
 * turns. The constructor binds the port, opens a stop pipe and starts relay. relay accepts one
 * client, connects onward and copies bytes both ways until a side closes or the pipe turns
 * readable. The destructor writes to the pipe and joins the thread.
 */
#include "RoundTripCounter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace plusitem::bench {

RoundTripCounter::RoundTripCounter(const std::string& serverHost, int serverPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed port asks the kernel for a free one, and getsockname reads it back into address.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(stopPipe_) != 0) {
        throw std::runtime_error("the round-trip relay cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // The thread starts only after listener_ and stopPipe_ are set, because relay reads both.
    thread_ = std::thread(&RoundTripCounter::relay, this, serverHost, serverPort);
}

RoundTripCounter::~RoundTripCounter() {
    const char stop = 0;
    (void)!write(stopPipe_[1], &stop, 1);
    thread_.join();
    close(listener_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

std::string RoundTripCounter::connectString(const std::string& path) const {
    return "127.0.0.1/" + std::to_string(port_) + ":" + path;
}

void RoundTripCounter::relay(std::string serverHost, int serverPort) {
    pollfd waitAccept[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(waitAccept, 2, -1) <= 0 || (waitAccept[1].revents & POLLIN) != 0) {
        return;
    }
    const int client = accept(listener_, nullptr, nullptr);
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(serverPort));
    // inet_pton needs a numeric IPv4 address; it does not resolve names.
    inet_pton(AF_INET, serverHost.c_str(), &address.sin_addr);
    if (client < 0 || server < 0 ||
        connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(client);
        close(server);
        return;
    }
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Starting true makes the client's first send count as a trip. For example, client, client,
    // server, client counts 2.
    bool serverSpokeLast = true;
    char buffer[65536];
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 3, -1) <= 0 || (fds[2].revents & POLLIN) != 0) {
            break;
        }
        bool closed = false;
        for (int side = 0; side < 2 && !closed; ++side) {
            // POLLHUP and POLLERR are included so a closed peer is read, returns 0 or -1, and ends
            // the relay.
            if ((fds[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t n = read(fds[side].fd, buffer, sizeof buffer);
            if (n <= 0) {
                closed = true;
                break;
            }
            if (side == 0 && serverSpokeLast) {
                ++roundTrips_;
            }
            serverSpokeLast = side == 1;
            const int to = side == 0 ? server : client;
            // write may send only part of the buffer, so it loops until all n bytes are out.
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t m = write(to, buffer + sent, static_cast<std::size_t>(n - sent));
                if (m <= 0) {
                    closed = true;
                    break;
                }
                sent += m;
            }
        }
        if (closed) {
            break;
        }
    }
    close(client);
    close(server);
}

}  // namespace plusitem::bench
