#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace plusitem::db {

// How the thread that handed work to a connection's thread waits for it: a window's thread keeps
// painting meanwhile. wait returns once done is true; wake is called, from the connection's
// thread, right after done has become true.
class CallWaiter {
  public:
    virtual ~CallWaiter() = default;
    virtual void wait(const std::atomic<bool>& done) = 0;
    virtual void wake() = 0;
};

// A connection's own thread: runs one piece of work at a time, handed over whole (a connect, a
// statement with all its rows, a write-through with its transaction), while the caller waits
// through a CallWaiter. Started with the first piece; ended, and joined, with the object.
//
// Threads: the handing side (start, finish, run, idle) is one thread's, the caller's; the work
// runs on this object's thread. What the work and the caller share goes through mutex_, so that
// all the caller wrote before start is visible to the work and all the work wrote is visible to
// the caller once finish returns.
class CallThread {
  public:
    CallThread() = default;
    ~CallThread();
    CallThread(const CallThread&) = delete;
    CallThread& operator=(const CallThread&) = delete;

    // Whether the calling thread is this one (work that calls for more work runs it at once).
    bool current() const { return std::this_thread::get_id() == id_.load(); }

    // Runs work on the thread and waits for it through waiter; what work throws comes out here.
    void run(const std::function<void()>& work, CallWaiter& waiter);

    // The same in two halves, so that the caller can do its own work meanwhile: start hands work
    // over and returns at once; finish waits for it (through waiter, or without one by blocking)
    // and throws what it threw. Every start is followed by one finish before the next start: a
    // start while earlier work is unfinished (started, and its finish not returned) is refused,
    // with an assertion in a debug build and an Error otherwise, and hands nothing over.
    void start(std::function<void()> work);
    void finish(CallWaiter* waiter);
    // Whether the last work handed over has ended (finish would not wait).
    bool idle() const { return done_.load(); }
    // Whether work was started whose finish has not returned yet.
    bool unfinished() const { return unfinished_; }

  private:
    void loop();

    // The caller's: set by start, cleared when finish returns.
    bool unfinished_ = false;

    // Guarded by mutex_ (done_ is also read without it, by idle and by the waiter).
    std::mutex mutex_;
    std::condition_variable posted_;
    std::thread thread_;
    std::atomic<std::thread::id> id_{};
    std::function<void()> work_;
    bool hasWork_ = false;
    CallWaiter* waiter_ = nullptr;
    std::atomic<bool> done_ = true;
    std::exception_ptr failure_;
    bool stopping_ = false;
};

}  // namespace plusitem::db
