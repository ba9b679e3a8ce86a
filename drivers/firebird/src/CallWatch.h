#pragma once

#include <ibase.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "ClientApi.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

// A bound on how long a call into the client may go unanswered. A watched call that runs past
// its bound is broken off through the client: fb_cancel_operation with fb_cancel_raise, and if the
// call has still not returned 2 s later, fb_cancel_abort, which closes the client's side of the
// connection (a frozen server or a dead network answers nothing, not even the cancel). The call
// then fails, and the failure is a time-out (driver_code::TimedOut). The user may break a call
// off the same way before its bound (breakOff); it then fails as cancelled. The watching thread
// runs only while the attachment has a bound or a call is being broken off, and is gone when the
// watch is.
class CallWatch {
  public:
    CallWatch(const ClientApi& api, isc_db_handle* db) : api_(api), db_(db) {}
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    // Seconds a call may go unanswered; 0: no bound. Ends the watching thread when 0.
    void setBound(int seconds);
    int bound() const { return bound_; }

    // Runs call under the bound plus extraSeconds (a write that may wait on a row lock waits that
    // long on top of it). A failure after the bound broke the call off becomes the time-out.
    template <typename Call>
    auto run(int extraSeconds, Call&& call) -> decltype(call()) {
        return runWithin(bound_ == 0 ? 0 : bound_ + extraSeconds, std::forward<Call>(call));
    }
    // Runs call under a bound of its own, whatever the attachment's (0: none).
    template <typename Call>
    auto runWithin(int seconds, Call&& call) -> decltype(call()) {
        begin(seconds);
        try {
            if constexpr (std::is_void_v<decltype(call())>) {
                call();
                end();
            } else {
                auto result = call();
                end();
                return result;
            }
        } catch (const db::DriverError&) {
            if (end()) {
                throw brokenOff();
            }
            throw;
        }
    }

    // Breaks off the call running now, from any thread: as past its bound, but the failure is
    // cancelled. Without a running call, nothing happens.
    void breakOff();

  private:
    void begin(int seconds);  // 0: no bound
    bool end();               // whether the call was broken off
    db::DriverError brokenOff();
    void startThread();
    void watch();
    void stop();

    const ClientApi& api_;
    isc_db_handle* db_;
    int bound_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    bool stopping_ = false;
    bool active_ = false;
    std::chrono::steady_clock::time_point deadline_;
    int stage_ = 0;  // 0: running, 1: cancel raised, 2: aborted
    int seconds_ = 0;
    bool byUser_ = false;
};

}  // namespace plusitem::firebird
