#pragma once

#include <functional>
#include <utility>

namespace plusitem::db {

// The busy notification of a connection (the hourglass): on when work first reaches the
// database, off when the outermost operation around that work ends, also when it fails. So an
// operation shows one busy period however many statements it runs (a window re-read with a
// look-up per record is one), and one that never reaches the database shows none.
class BusyIndicator {
  public:
    // Called with true when a busy period starts and with false when it ends.
    void setHandler(std::function<void(bool)> handler) { handler_ = std::move(handler); }
    // Ends the busy period while the user is asked something in the middle of an operation; the
    // next work that reaches the database starts it again.
    void pause() {
        if (shown_) {
            shown_ = false;
            if (handler_) {
                handler_(false);
            }
        }
    }

  private:
    friend class BusyScope;
    void enter() { ++depth_; }
    void reach() {
        if (!shown_ && handler_) {
            shown_ = true;
            handler_(true);
        }
    }
    void leave() {
        if (--depth_ == 0 && shown_) {
            shown_ = false;
            if (handler_) {
                handler_(false);
            }
        }
    }

    std::function<void(bool)> handler_;
    int depth_ = 0;
    bool shown_ = false;
};

// One operation on an indicator, for the life of the scope; null: none. reachesDatabase says
// that the operation reaches the database now, which starts the busy period unless it is on.
class BusyScope {
  public:
    BusyScope(BusyIndicator* indicator, bool reachesDatabase) : indicator_(indicator) {
        if (indicator_ == nullptr) {
            return;
        }
        indicator_->enter();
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
