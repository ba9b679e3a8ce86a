/*
 * Runs an attach on a detached thread and waits on a shared Outcome until the attach ends or is
 * abandoned. abandon marks the running attempt's outcome, or arms abandonNext_ when none runs. The
 * thread writes the result under the outcome's lock, and detaches any attachment that is no longer
 * wanted.
 */
#include "AttachAttempt.h"

#include <thread>
#include <utility>

#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

isc_db_handle AttachAttempt::run(Attach attach) {
    // Shared so that the thread may outlive this call and this object.
    auto outcome = std::make_shared<Outcome>();
    {
        const std::lock_guard lock(mutex_);
        // exchange consumes an early break-off, so it stops one run only.
        if (std::exchange(abandonNext_, false)) {
            throw db::DriverError(db::driver_code::Cancelled, "");
        }
        running_ = outcome;
    }
    // Clears running_ on every exit, a throw included, so that a later abandon arms the next run
    // instead of marking a finished outcome.
    struct NoLongerRunning {
        AttachAttempt& attempt;
        ~NoLongerRunning() {
            const std::lock_guard lock(attempt.mutex_);
            attempt.running_.reset();
        }
    } const noLonger{*this};

    std::thread([api = api_, outcome, attach = std::move(attach)] {
        isc_db_handle db = 0;
        std::exception_ptr failure;
        try {
            db = attach();
        } catch (...) {
            failure = std::current_exception();
        }
        bool letGo = false;
        {
            const std::lock_guard lock(outcome->mutex);
            outcome->done = true;
            letGo = outcome->abandoned;
            if (!letGo) {
                outcome->db = db;
                outcome->failure = failure;
            }
            // Woken under the lock: the waiter is still there, or sees done when it looks.
            outcome->ended.notify_all();
        }
        if (letGo && db != 0) {
            // Nobody waits for it any more: the attachment goes at once.
            ISC_STATUS_ARRAY status;
            api->isc_detach_database(status, &db);
        }
    }).detach();

    std::unique_lock lock(outcome->mutex);
    outcome->ended.wait(lock, [&] { return outcome->done || outcome->abandoned; });
    // abandon marks only an outcome that is not done, so a result that came first is still
    // returned.
    if (!outcome->done) {
        throw db::DriverError(db::driver_code::Cancelled, "");
    }
    if (outcome->failure) {
        std::rethrow_exception(outcome->failure);
    }
    {
        const std::lock_guard attemptLock(mutex_);
        attached_ = true;
    }
    return outcome->db;
}

void AttachAttempt::abandon() {
    const std::lock_guard lock(mutex_);
    if (!running_) {
        // Once an attach has succeeded, no later run is armed.
        abandonNext_ = !attached_;
        return;
    }
    const std::lock_guard outcomeLock(running_->mutex);
    if (!running_->done) {
        running_->abandoned = true;
        running_->ended.notify_all();
    }
}

}  // namespace plusitem::firebird
