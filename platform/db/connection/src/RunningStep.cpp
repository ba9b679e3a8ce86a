#include "plusitem/db/RunningStep.h"

#include <cassert>

#include "plusitem/db/Driver.h"

namespace plusitem::db {

std::uint64_t RunningStep::begin() {
    const std::lock_guard lock(mutex_);
    assert(running_ == 0 && "a step begins while another runs");
    running_ = ++last_;
    return running_;
}

void RunningStep::end(std::uint64_t step) {
    const std::lock_guard lock(mutex_);
    if (running_ == step) {
        running_ = 0;
    }
}

bool RunningStep::brokenOff() const {
    const std::lock_guard lock(mutex_);
    return running_ != 0 && broken_ == running_;
}

bool RunningStep::breakOff() {
    const std::lock_guard lock(mutex_);
    if (running_ == 0) {
        return false;  // it ended as the user pressed: nothing to break off any more
    }
    broken_ = running_;
    // Under the lock: the step cannot end, nor its link go, before the driver has its break-off
    // (which only marks the call and wakes the driver's watch: it does not wait).
    if (link_ != nullptr) {
        link_->breakOff();
    }
    return true;
}

void RunningStep::aimAt(DriverConnection* link) {
    const std::lock_guard lock(mutex_);
    link_ = link;
}

}  // namespace plusitem::db
