#pragma once

// A relay on 127.0.0.1 between the client library and the Firebird server that counts round
// trips: each time the client sends after the server has answered (or first) is one. It sees
// the wire, not the driver, so nothing the driver claims is taken on trust.

#include <atomic>
#include <string>
#include <thread>

namespace plusitem::bench {

class RoundTripCounter {
  public:
    // Relays one connection to serverHost:serverPort.
    RoundTripCounter(const std::string& serverHost, int serverPort);
    ~RoundTripCounter();
    RoundTripCounter(const RoundTripCounter&) = delete;
    RoundTripCounter& operator=(const RoundTripCounter&) = delete;

    // The connect string of a database through the relay ("127.0.0.1/port:path").
    std::string connectString(const std::string& path) const;
    long roundTrips() const { return roundTrips_.load(); }

  private:
    void relay(std::string serverHost, int serverPort);

    int listener_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    std::atomic<long> roundTrips_{0};
    std::thread thread_;
};

}  // namespace plusitem::bench
