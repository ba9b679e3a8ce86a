#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "plusitem/db/Driver.h"

namespace plusitem::db {

// What the calls on a connection found out about its link: whether it was lost (broken off,
// timed out, gone) and by which failure, and the text of the last error, which a new error
// without a text of its own repeats.
//
// Threads: every member is guarded by mutex_. A failure is recorded on the thread whose call
// failed (the connection's, or the caller's without a waiter); the caller's thread reads it
// between operations, and may ask whether the link is lost at any time.
class LinkStatus {
  public:
    // Records a failed call and returns the user's text for it. A lost link (ConnectionFailed,
    // TimedOut, Cancelled), unless it happened while connecting, marks the link lost.
    std::string fail(const DriverError& error, bool connecting);
    // A new link, or none: not lost.
    void reset();
    bool lost() const;
    // The failure that lost the link, while it is lost.
    std::optional<DriverError> lostBy() const;

  private:
    mutable std::mutex mutex_;
    bool lost_ = false;
    std::optional<DriverError> lostBy_;
    std::string previousError_;
};

}  // namespace plusitem::db
