#include "plusitem/db/CallThread.h"

#include <cassert>
#include <utility>

#include "plusitem/db/Error.h"

namespace plusitem::db {

namespace {

// Waits without a window: blocks until the connection's thread says the work is done.
class BlockingWaiter : public CallWaiter {
  public:
    void wait(const std::atomic<bool>& done) override {
        std::unique_lock lock(mutex_);
        woken_.wait(lock, [&] { return done.load(); });
    }
    void wake() override {
        const std::lock_guard lock(mutex_);
        woken_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
};

}  // namespace

CallThread::~CallThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    posted_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CallThread::run(const std::function<void()>& work, CallWaiter& waiter) {
    // The work stays the caller's: it is only pointed at while the caller waits.
    start([&work] { work(); });
    finish(&waiter);
}

void CallThread::start(std::function<void()> work) {
    // Handing work over while earlier work runs would take that work's finish for this one's:
    // the earlier finish would return before its own work ran, and the later one never wait.
    assert(!unfinished_ && "CallThread::start before the earlier work's finish");
    if (unfinished_) {
        throw Error(
            "The connection's thread was handed new work before the earlier work was finished");
    }
    {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { loop(); });
            id_ = thread_.get_id();
        }
        work_ = std::move(work);
        hasWork_ = true;
        waiter_ = nullptr;
        done_ = false;
        failure_ = nullptr;
    }
    unfinished_ = true;
    posted_.notify_all();
}

void CallThread::finish(CallWaiter* waiter) {
    if (!unfinished_) {
        return;  // nothing was handed over
    }
    // However finish ends (the work's failure comes out here), the work was finished.
    struct Finished {
        bool& unfinished;
        ~Finished() { unfinished = false; }
    } const finished{unfinished_};
    BlockingWaiter blocking;
    CallWaiter& through = waiter != nullptr ? *waiter : blocking;
    {
        const std::lock_guard lock(mutex_);
        if (!done_) {
            waiter_ = &through;
        }
    }
    through.wait(done_);
    // done was set under the lock after the work's last step: all it wrote is visible here.
    std::exception_ptr failure;
    {
        const std::lock_guard lock(mutex_);
        waiter_ = nullptr;
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void CallThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [this] { return stopping_ || hasWork_; });
        if (!hasWork_) {
            return;  // stopping, with nothing left to run
        }
        std::function<void()> work = std::exchange(work_, nullptr);
        hasWork_ = false;
        lock.unlock();
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        work = nullptr;
        lock.lock();
        failure_ = failure;
        done_.store(true);
        // Woken under the lock: a waiter that has come is still there (it clears itself under
        // the lock, after it saw done).
        if (CallWaiter* waiter = std::exchange(waiter_, nullptr)) {
            waiter->wake();
        }
    }
}

}  // namespace plusitem::db
