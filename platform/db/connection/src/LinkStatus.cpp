/*
 * Records under one mutex whether the link was lost and by which error. It also keeps the last
 * composed error text, which feeds the next failure.
 */
#include "plusitem/db/LinkStatus.h"

#include "plusitem/db/ErrorText.h"

namespace plusitem::db {

std::string LinkStatus::fail(const DriverError& error, bool connecting) {
    const int code = error.code();
    const std::lock_guard lock(mutex_);
    // Failures while connecting never mark the link lost. Only ConnectionFailed, TimedOut or
    // Cancelled on a link that is already up does.
    if (!connecting && (code == driver_code::ConnectionFailed || code == driver_code::TimedOut ||
                        code == driver_code::Cancelled)) {
        lost_ = true;  // the next operation connects again
        lostBy_ = error;
    }
    previousError_ = composeDriverError(code, error.serverMessage(), previousError_);
    return previousError_;
}

// previousError_ survives reset, so a later failure with no text of its own still repeats it.
void LinkStatus::reset() {
    const std::lock_guard lock(mutex_);
    lost_ = false;
    lostBy_.reset();
}

bool LinkStatus::lost() const {
    const std::lock_guard lock(mutex_);
    return lost_;
}

std::optional<DriverError> LinkStatus::lostBy() const {
    const std::lock_guard lock(mutex_);
    return lostBy_;
}

}  // namespace plusitem::db
