#include "CallWatch.h"

#include <string>

namespace plusitem::firebird {

namespace {

constexpr auto kAbortAfterRaise = std::chrono::seconds(2);

}  // namespace

CallWatch::~CallWatch() {
    stop();
}

void CallWatch::setBound(int seconds) {
    bound_ = seconds < 0 ? 0 : seconds;
    if (bound_ == 0) {
        stop();
    }
}

void CallWatch::begin(int seconds) {
    // No wake-up for the watching thread: it looks at least once a second, so a call costs a
    // lock and no switch of threads (a cursor's fetch is a call).
    std::unique_lock lock(mutex_);
    if (seconds > 0 && !thread_.joinable()) {
        startThread();
    }
    ++call_;
    active_ = true;
    stage_ = Stage::Running;
    byUser_ = false;
    seconds_ = seconds;
    deadline_ = seconds > 0 ? std::chrono::steady_clock::now() + std::chrono::seconds(seconds)
                            : std::chrono::steady_clock::time_point::max();
}

CallWatch::Stage CallWatch::end() {
    std::unique_lock lock(mutex_);
    // A cancel aimed at this call is delivered while it is still the running one.
    changed_.wait(lock, [this] { return cancelling_ == 0; });
    active_ = false;
    return stage_;
}

void CallWatch::breakOff() {
    std::unique_lock lock(mutex_);
    if (!active_ || byUser_) {
        return;
    }
    byUser_ = true;
    if (stage_ == Stage::Running) {
        deadline_ = std::chrono::steady_clock::now();
    }
    if (!thread_.joinable()) {
        startThread();  // without a bound there was no thread; it goes with the detach
    }
    changed_.notify_all();
}

void CallWatch::startThread() {
    stopping_ = false;
    thread_ = std::thread([this] { watch(); });
}

db::DriverError CallWatch::brokenOff() {
    std::unique_lock lock(mutex_);
    if (byUser_) {
        return db::DriverError(db::driver_code::Cancelled, "");
    }
    return db::DriverError(db::driver_code::TimedOut, std::to_string(seconds_));
}

void CallWatch::stop() {
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CallWatch::watch() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        Clock::time_point wake = Clock::now() + std::chrono::seconds(1);
        if (active_ && stage_ != Stage::Aborted && deadline_ < wake) {
            wake = deadline_;
        }
        changed_.wait_until(lock, wake);
        if (stopping_ || !active_ || stage_ == Stage::Aborted || Clock::now() < deadline_) {
            continue;
        }
        // Past the bound, and the call still runs (checked under the lock its end takes): raise
        // a cancel first, abort if that is not answered either. The client is called without the
        // lock, so that a break-off never waits on it; the call's end waits for it instead.
        const unsigned short how = stage_ == Stage::Running ? fb_cancel_raise : fb_cancel_abort;
        stage_ = stage_ == Stage::Running ? Stage::Raised : Stage::Aborted;
        deadline_ = Clock::now() + kAbortAfterRaise;
        cancelling_ = call_;
        lock.unlock();
        ISC_STATUS_ARRAY status;
        api_.fb_cancel_operation(status, db_, how);
        lock.lock();
        cancelling_ = 0;
        changed_.notify_all();
    }
}

}  // namespace plusitem::firebird
