// The connection's threading: work handed over to its thread as whole steps, work started
// ahead, the user's break-off, and what a lost link does to the operations that follow.

#include <optional>

#include "plusitem/db/Error.h"
#include "plusitem/db/SqlConnection.h"

namespace plusitem::db {

void SqlConnection::runHandedOver(const std::function<void()>& work) {
    if (thread_.current() || (waiter_ == nullptr && handOverDepth_ > 0)) {
        // A step inside a step: already where it runs.
        failIfLost();
        work();
        return;
    }
    if (handOverDepth_ > 0) {
        // The waiting thread called in again (a timer, a queued call): it must not touch the
        // connection while the connection's thread uses it.
        throw Error(name_ + ": the connection is busy with another operation");
    }
    if (ahead_) {
        settleAhead();
        // A link the work ahead lost goes before this operation's first call, as one lost before
        // the operation began.
        settleLostLink();
    }
    ++handOvers_;
    // The busy period starts on this thread, before the work moves.
    const BusyScope busy(&busy_, true);
    failIfLost();
    ++handOverDepth_;
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } const depth{handOverDepth_};
    const bool quiet = connected() && transactionCount_ == 0 &&
                       std::chrono::steady_clock::now() - lastAnswer_ >= quietLinkCheck_;
    if (quiet) {
        runStep([&] {
            reviveQuietLink();
            work();
        });
    } else {
        runStep(work);
    }
    lastAnswer_ = std::chrono::steady_clock::now();
}

void SqlConnection::reviveQuietLink() {
    try {
        link_->probe();
        return;
    } catch (const DriverError& e) {
        if (e.code() != driver_code::ConnectionFailed) {
            raise(e);  // a time-out or a break-off: the operation ends as with any call
        }
    }
    // The link died while nobody used it: it is made again, once, and the operation goes on.
    dropLostLink();
    try {
        connect();
    } catch (const Error& e) {
        // 與資料庫的連線已中斷，重新連線也未成功。
        throw Error(
            "\xBB\x50\xB8\xEA\xAE\xC6\xAE\x77\xAA\xBA\xB3\x73\xBD\x75\xA4\x77\xA4\xA4\xC2\x5F"
            "\xA1\x41\xAD\xAB\xB7\x73\xB3\x73\xBD\x75\xA4\x5D\xA5\xBC\xA6\xA8\xA5\x5C\xA1\x43"
            "\r\n" +
                std::string(e.what()),
            e.refusal());
    }
}

void SqlConnection::runStep(const std::function<void()>& work) {
    // Numbered here, before the work moves, so that a break-off while it crosses reaches it.
    const std::uint64_t step = steps_.begin();
    const StepEnd ended(steps_, step);  // also when the work never started
    if (waiter_ == nullptr) {
        work();
        return;
    }
    thread_.run(
        [&] {
            // Ended on the connection's thread before the caller is woken: a break-off that
            // comes later finds nothing.
            const StepEnd end(steps_, step);
            work();
        },
        *waiter_);
}

void SqlConnection::startAhead(std::function<void()> work) {
    if (thread_.current() || handOverDepth_ > 0) {
        throw Error(name_ + ": the connection is busy with another operation");
    }
    settleAhead();  // an earlier one ends first: it is never overtaken
    const std::uint64_t step = steps_.begin();
    try {
        thread_.start([this, step, work = std::move(work)] {
            const StepEnd end(steps_, step);
            work();
        });
    } catch (...) {
        steps_.end(step);
        throw;
    }
    ahead_ = true;
}

void SqlConnection::finishAhead(CallWaiter* waiter) {
    if (!ahead_) {
        return;
    }
    // Still started ahead until the finish returns, and nothing else may use the connection
    // meanwhile (a call from inside the wait is refused as busy).
    ++handOverDepth_;
    struct Finished {
        SqlConnection& connection;
        ~Finished() {
            --connection.handOverDepth_;
            connection.ahead_ = false;
        }
    } const finished{*this};
    thread_.finish(waiter);
}

// Work started ahead ends before anything else uses the connection.
void SqlConnection::settleAhead() {
    if (thread_.current() || !ahead_) {
        return;
    }
    // A wait for work still running (a reading in the background, a reconnect) is the
    // operation's, like any of its calls: the busy period starts (the wait cursor, the waiting box
    // after a second), and the user's break-off reaches the work's call.
    std::optional<BusyScope> busy;
    if (!thread_.idle()) {
        busy.emplace(&busy_, true);
    }
    finishAhead(waiter_);
}

void SqlConnection::abandonAhead() {
    if (!ahead_) {
        return;
    }
    breakOff();
    try {
        finishAhead(nullptr);
    } catch (...) {
        // Nobody waits for its answer any more.
    }
}

void SqlConnection::settleLostLink() {
    // A new operation: a link lost in an earlier one goes now, so that this one connects again.
    // Inside a transaction there is nothing to go on with: the caller ends it first.
    if (thread_.current() || handOverDepth_ > 0 || !status_.lost()) {
        // (A link that work ahead loses later goes at this operation's first call: an operation
        // that stays in memory never waits for a reading in the background.)
        return;
    }
    // Work ahead that lost the link may still run: it ends first, and the thread is free for the
    // drop.
    settleAhead();
    if (!status_.lost() || transactionCount_ != 0) {
        return;
    }
    runStep([this] { dropLostLink(); });
}

void SqlConnection::connectAgain() {
    if (transactionCount_ != 0) {
        throw Error(name_ + ": the connection is in a transaction");
    }
    if (status_.lost()) {
        dropLostLink();
    }
    if (state_ == State::Closed) {
        connect();
    }
}

void SqlConnection::failIfLost() {
    // Within the operation that lost the link every further call fails as the first did.
    if (steps_.brokenOff()) {
        raise(DriverError(driver_code::Cancelled, ""));
    }
    if (const auto lostBy = status_.lostBy()) {
        raise(*lostBy);
    }
}

void SqlConnection::breakOff() {
    steps_.breakOff();
}

void SqlConnection::dropLostLink() {
    status_.reset();
    while (!clients_.empty()) {
        ConnectionClient* client = clients_.back();
        clients_.pop_back();
        client->closeForDisconnect();
    }
    takeLink().reset();  // its attachment is gone: letting it go asks the server nothing
    transactionCount_ = 0;
    state_ = State::Closed;  // the parameters stay as read: the next call connects with them
}

void SqlConnection::setLink(std::unique_ptr<DriverConnection> link) {
    takeLink().reset();
    link_ = std::move(link);
    steps_.aimAt(link_.get());
}

std::unique_ptr<DriverConnection> SqlConnection::takeLink() {
    steps_.aimAt(nullptr);  // from here on no break-off reaches it
    return std::move(link_);
}

void SqlConnection::raise(const DriverError& error) {
    throw Error(status_.fail(error, state_ == State::Connecting), error.refusal());
}

}  // namespace plusitem::db
