#pragma once

#include <ibase.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AttachAttempt.h"
#include "CallWatch.h"
#include "ClientApi.h"
#include "EventAlert.h"
#include "Transaction.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

// One attachment to a database and every transaction started on it. Statements and cursors
// share it, so a statement that outlives a disconnect finds the attachment gone instead of a
// dangling handle.
class Session {
  public:
    explicit Session(std::shared_ptr<const ClientApi> api)
        : api_(std::move(api)), watch_(*api_, &db_) {}
    ~Session() { detachQuietly(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void attach(const std::string& database, const std::string& user, const std::string& password,
                const db::DriverOptions& options);
    // One round trip to the server: the attachment's id asked for.
    void probe();
    // The oldest active and the next transaction, from the database's header.
    db::TransactionMarks transactionMarks();
    // Rolls back every transaction still open, then detaches.
    void detach();
    void detachQuietly() noexcept;

    const ClientApi& api() const { return *api_; }
    isc_db_handle* db() { return &db_; }
    bool attached() const { return db_ != 0; }
    // Changes with every attach: statement handles of an earlier attachment are gone with it.
    unsigned attachment() const { return attachment_; }
    int dialect() const { return dialect_; }
    db::Isolation isolation() const { return isolation_; }
    bool trimChar() const { return trimChar_; }
    // The bound on every call to the server (Request Timeout).
    CallWatch& watch() { return watch_; }
    // The user's break-off, from any thread: the call that runs, or the attach.
    void breakOff() {
        watch_.breakOff();
        attempt_.abandon();
    }
    // What a write may wait on a row lock on top of that bound, in seconds.
    int lockWait() const { return waitOnLocks_ ? lockTimeout_.value_or(0) : 0; }

    // A transaction of the driver's own (a short one for one statement).
    std::shared_ptr<Transaction> startTransaction(db::Isolation isolation, Access access);

    // The transaction for reads outside an explicit one: read-only read committed, kept open
    // from the first such read until the detach, so a read costs no start and commit of its
    // own. Firebird marks such a transaction committed at its start, so keeping it holds back
    // no garbage collection, and every statement in it sees what others have committed by then.
    std::shared_ptr<Transaction> readTransaction();
    // After a read in the kept transaction failed: forgets the transaction when the failure
    // ended it (a lost connection, a dead handle), so the next read starts a new one.
    void checkReadTransaction() noexcept;

    // Explicit transactions: a stack; commit and roll back end the newest.
    void begin(db::Isolation isolation);
    void commit();
    void rollback();
    // The newest explicit transaction, or null outside one.
    std::shared_ptr<Transaction> current() const;
    // Waits for the named event on this attachment (see DriverConnection::listen).
    void listen(const std::string& eventName, std::function<void()> onPosted);

  private:
    void endAll() noexcept;

    std::shared_ptr<const ClientApi> api_;
    AttachAttempt attempt_{api_};
    isc_db_handle db_ = 0;
    unsigned attachment_ = 0;
    int dialect_ = SQL_DIALECT_V6;
    db::Isolation isolation_ = db::Isolation::ReadCommitted;
    bool waitOnLocks_ = true;
    std::optional<int> lockTimeout_;
    bool trimChar_ = false;
    std::vector<std::shared_ptr<Transaction>> explicit_;
    std::vector<std::weak_ptr<Transaction>> own_;
    std::shared_ptr<Transaction> read_;
    // The event alerts of this attachment, and those of earlier ones, kept until the session
    // goes: the client may still be calling one back while its attachment is let go.
    std::vector<std::unique_ptr<EventAlert>> alerts_;
    std::vector<std::unique_ptr<EventAlert>> formerAlerts_;
    void forgetAlerts() noexcept;
    CallWatch watch_;  // last: its thread ends before anything it may use goes
};

}  // namespace plusitem::firebird
