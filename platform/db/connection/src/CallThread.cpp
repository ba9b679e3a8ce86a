#include "plusitem/db/CallThread.h"

#include <utility>

namespace plusitem::db {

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
    std::atomic<bool> done = false;
    {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { loop(); });
            id_ = thread_.get_id();
        }
        work_ = &work;
        waiter_ = &waiter;
        done_ = &done;
        failure_ = nullptr;
    }
    posted_.notify_all();
    waiter.wait(done);
    // done was set under the lock after the work's last step: all it wrote is visible here.
    std::exception_ptr failure;
    {
        const std::lock_guard lock(mutex_);
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void CallThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [this] { return stopping_ || work_ != nullptr; });
        if (work_ == nullptr) {
            return;  // stopping, with nothing left to run
        }
        const std::function<void()>* work = std::exchange(work_, nullptr);
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*work)();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        CallWaiter* waiter = std::exchange(waiter_, nullptr);
        done_->store(true);
        done_ = nullptr;
        // Woken under the lock: the waiter, and the done flag on its stack, are still there.
        waiter->wake();
    }
}

}  // namespace plusitem::db
