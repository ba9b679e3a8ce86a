#pragma once

#include <ibase.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClientApi.h"

namespace plusitem::firebird {

// One named event alert on an attachment (the database posts it with POST_EVENT, delivered after
// the poster's commit). Firebird's waits are one-shot: arm() queues a wait unless one is queued;
// when the event's count has grown since the last delivery the client library calls back, on its
// own thread, and onPosted runs there (it must only hand over). The first wait on an attachment
// may come back at once with the count so far; that is a delivery like any other. So is the end of
// the link the client waits on (the client calls back with no block): nothing would come any
// more, and the owner has to find out why.
//
// Lives as long as its attachment may call back: until the attachment is detached.
class EventAlert {
  public:
    EventAlert(std::shared_ptr<const ClientApi> api, const std::string& name);
    EventAlert(const EventAlert&) = delete;
    EventAlert& operator=(const EventAlert&) = delete;

    const std::string& name() const { return name_; }
    // Queues the wait on db unless one is queued; throws DriverError when the server refuses.
    void arm(isc_db_handle* db, std::function<void()> onPosted);
    // The attachment is gone: no wait is queued any more, and none calls back. A delivery that
    // already runs on the client's thread ends first, so that nothing onPosted uses is let go
    // under it (unless it is that delivery which forgets).
    void forget();

  private:
    static void delivered(void* self, ISC_USHORT length, const ISC_UCHAR* updated);
    void take(ISC_USHORT length, const ISC_UCHAR* updated);

    // name_ and api_ are set once; armed_ is atomic (written by arm, read by each delivery);
    // everything below is guarded by mutex_ (arm and forget run on the connection's thread,
    // take on the client library's).
    std::shared_ptr<const ClientApi> api_;
    std::string name_;
    std::atomic<unsigned> armed_{0};  // grows with each arming (see delivered)
    std::mutex mutex_;
    std::condition_variable delivered_;
    std::thread::id delivering_;  // the thread running onPosted now; none when none runs
    // Event parameter block: version, then the name and its count as last delivered.
    std::vector<ISC_UCHAR> block_;
    bool queued_ = false;
    bool gone_ = false;
    std::function<void()> onPosted_;
};

}  // namespace plusitem::firebird
