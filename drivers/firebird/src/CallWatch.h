#pragma once

#include <ibase.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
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
//
// A cancel reaches only the call it was aimed at. Calls are numbered; the watching thread decides
// to cancel under mutex_ while that call still runs, and the call's end, which takes mutex_ too,
// waits until a cancel on its way to the client has been delivered: no later call can begin
// before, so a cancel never lands in a call it was not aimed at. (A cancel raised between two
// calls does not fail the next one: the engine drops it.)
//
// Threads: bound_ is the calling thread's (the one that makes the calls and sets the bound); the
// rest is guarded by mutex_: the calling thread begins and ends calls, the watching thread
// cancels, and any thread may break a call off.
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
            if (end() != Stage::Running) {
                throw brokenOff();
            }
            throw;
        }
    }

    // Breaks off the call running now, from any thread: as past its bound, but the failure is
    // cancelled. Without a running call, nothing happens.
    void breakOff();

  private:
    // How far breaking the running call off has gone.
    enum class Stage { Running, Raised, Aborted };

    void begin(int seconds);  // 0: no bound
    Stage end();              // waits for a cancel on its way; how far it went
    db::DriverError brokenOff();
    void startThread();
    void watch();
    void stop();

    const ClientApi& api_;
    isc_db_handle* db_;
    int bound_ = 0;  // the calling thread's

    // Guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;  // the watch's bound, a break-off, or a delivered cancel
    std::thread thread_;
    bool stopping_ = false;
    std::uint64_t call_ = 0;  // the number of the latest call
    bool active_ = false;     // call_ runs
    std::chrono::steady_clock::time_point deadline_;
    Stage stage_ = Stage::Running;
    int seconds_ = 0;
    bool byUser_ = false;
    // The number of the call whose cancel is on its way to the client (the lock is not held
    // meanwhile); 0: none.
    std::uint64_t cancelling_ = 0;
};

}  // namespace plusitem::firebird
