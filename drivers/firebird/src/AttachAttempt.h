#pragma once

#include <ibase.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "ClientApi.h"

namespace plusitem::firebird {

// An attach made on a thread of its own, so that the caller can stop waiting for it. The client
// cannot cancel an attach (there is no attachment to cancel yet): behind a frozen link it waits
// for its connect time-out, or for ever without one. Let go (abandon), the caller's wait ends at
// once with a break-off, and the attach goes on by itself; an attachment it still makes is
// detached at once, and nothing of it is left behind.
//
// The attempt's thread runs code of this library only, which stays loaded for the life of the
// process, and holds what it uses (the client's calls, the outcome) by shared ownership: the
// session that started it may be gone when it ends.
//
// Threads: run is the calling thread's; abandon may come from any thread (the user's break-off);
// the attempt's thread writes the outcome. What they share is guarded by mutex_ (the attempt
// now running, a break-off that came before it) and by the outcome's own lock.
class AttachAttempt {
  public:
    // Makes the attachment and returns its handle; throws db::DriverError. Runs on the attempt's
    // thread: it must own everything it uses.
    using Attach = std::function<isc_db_handle()>;

    explicit AttachAttempt(std::shared_ptr<const ClientApi> api) : api_(std::move(api)) {}

    // Runs attach on a thread of its own and waits for it: returns its handle, throws what it
    // threw, or a break-off (driver_code::Cancelled) once abandoned.
    isc_db_handle run(Attach attach);
    // Lets the running attempt go (or the next one, when none has run yet: the break-off was
    // meant for the attach about to start). Once an attempt has succeeded it does nothing.
    void abandon();

  private:
    struct Outcome {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool abandoned = false;
        isc_db_handle db = 0;
        std::exception_ptr failure;
    };

    std::shared_ptr<const ClientApi> api_;
    std::mutex mutex_;
    std::shared_ptr<Outcome> running_;
    bool abandonNext_ = false;
    bool attached_ = false;
};

}  // namespace plusitem::firebird
