#pragma once

#include <cstdint>
#include <mutex>

namespace plusitem::db {

class DriverConnection;

// The step of calls that runs on a connection now (a piece of work handed to its thread, or run
// on the caller's own without a waiter), numbered, and the user's break-off aimed at it. A
// break-off reaches the step that runs when it comes, and through the link the driver call that
// runs then; it is checked under the lock that the step's end also takes, so once a step has
// ended a late break-off finds nothing, and the next step never fails for it.
//
// Threads: every member is guarded by mutex_. A step begins on the caller's thread, ends on the
// thread that ran it, and is broken off from the thread that waits for it.
class RunningStep {
  public:
    // A new step runs; returns its number (never 0).
    std::uint64_t begin();
    // The step numbered step has ended: a break-off from now on finds nothing to break off. Once
    // more, or for a step long ended, it does nothing.
    void end(std::uint64_t step);
    // Whether the step running now was broken off (its later calls fail as cancelled).
    bool brokenOff() const;
    // The user's: breaks off the step running now and the driver call it runs, if any; false
    // when no step runs.
    bool breakOff();
    // The link a break-off reaches (null: none). Set before the link is used and cleared before
    // it goes, so that a break-off never reaches a link that is gone.
    void aimAt(DriverConnection* link);

  private:
    mutable std::mutex mutex_;
    std::uint64_t last_ = 0;     // the number of the latest step
    std::uint64_t running_ = 0;  // the step that runs now; 0: none
    std::uint64_t broken_ = 0;   // the step broken off last; 0: none
    DriverConnection* link_ = nullptr;
};

// Ends a step when the scope ends (on the thread that ran it; again, harmlessly, elsewhere).
class StepEnd {
  public:
    StepEnd(RunningStep& steps, std::uint64_t step) : steps_(steps), step_(step) {}
    ~StepEnd() { steps_.end(step_); }
    StepEnd(const StepEnd&) = delete;
    StepEnd& operator=(const StepEnd&) = delete;

  private:
    RunningStep& steps_;
    std::uint64_t step_;
};

}  // namespace plusitem::db
