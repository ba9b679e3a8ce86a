#pragma once

#include <functional>
#include <utility>

namespace plusitem::db {

// The busy notification of a connection (the hourglass): on when work first reaches the
// database, off when the outermost operation around that work ends, also when it fails. So an
// operation shows one busy period however many statements it runs (a window re-read with a
// look-up per record is one), and one that never reaches the database shows none.
//
// Threads: the caller's (the thread that uses the connection). Work it hands over to the
// connection's thread runs inside the caller's operation: a scope opened there counts for nothing
// (setCountsHere says where scopes count), so the handlers run, and the members change, on the
// caller's thread only.
class BusyIndicator {
  public:
    // Whether a scope opened on the calling thread counts; unset: everywhere. Set once, before
    // any scope.
    void setCountsHere(std::function<bool()> countsHere) { countsHere_ = std::move(countsHere); }
    bool countsHere() const { return !countsHere_ || countsHere_(); }
    // Called with true when a busy period starts and with false when it ends.
    void setHandler(std::function<void(bool)> handler) { handler_ = std::move(handler); }
    // Called when the outermost operation begins and when it ends, busy or not (the connection's
    // own bookkeeping).
    void setOperationHandlers(std::function<void()> begin, std::function<void()> end) {
        beginHandler_ = std::move(begin);
        endHandler_ = std::move(end);
    }
    bool operating() const { return depth_ > 0; }
    // Ends the busy period while the user is asked something in the middle of an operation; the
    // next work that reaches the database starts it again.
    void pause() {
        if (shown_ && countsHere()) {
            shown_ = false;
            if (handler_) {
                handler_(false);
            }
        }
    }

  private:
    friend class BusyScope;
    void enter() {
        if (depth_++ == 0 && beginHandler_) {
            try {
                beginHandler_();
            } catch (...) {
                depth_ = 0;
                throw;
            }
        }
    }
    void reach() {
        if (!shown_ && handler_) {
            shown_ = true;
            handler_(true);
        }
    }
    void leave() {
        if (--depth_ != 0) {
            return;
        }
        if (endHandler_) {
            endHandler_();
        }
        if (shown_) {
            shown_ = false;
            if (handler_) {
                handler_(false);
            }
        }
    }

    std::function<void(bool)> handler_;
    std::function<void()> beginHandler_;
    std::function<void()> endHandler_;
    std::function<bool()> countsHere_;
    int depth_ = 0;
    bool shown_ = false;
};

// One operation on an indicator, for the life of the scope; null, or a thread where the
// indicator's scopes do not count: none. reachesDatabase says
// that the operation reaches the database now, which starts the busy period unless it is on.
class BusyScope {
  public:
    BusyScope(BusyIndicator* indicator, bool reachesDatabase)
        : indicator_(indicator != nullptr && indicator->countsHere() ? indicator : nullptr) {
        if (indicator_ == nullptr) {
            return;
        }
        indicator_->enter();  // when this throws, the scope was never entered
        if (reachesDatabase) {
            try {
                indicator_->reach();
            } catch (...) {
                indicator_->leave();
                throw;
            }
        }
    }
    ~BusyScope() {
        if (indicator_ != nullptr) {
            indicator_->leave();
        }
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    BusyIndicator* indicator_;
};

}  // namespace plusitem::db
