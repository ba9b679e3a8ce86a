#pragma once

// The interface between the connection and a database driver library. A driver library exports
// one C entry point (named by the driver file's GetDriverFunc) of type DriverEntryPoint; the
// connection loads it with DriverLoader and speaks to the driver only through these classes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plusitem/db/Refusal.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

enum class Isolation { ReadCommitted, RepeatableRead, DirtyRead };

// Error codes a driver reports; their fixed texts are in ErrorText.cpp. 0 means "no code": the
// failure is described by the server's message alone.
namespace driver_code {
inline constexpr int None = 0;
inline constexpr int NoMemory = 1;
inline constexpr int NotSupported = 4;
inline constexpr int InvalidParameter = 5;
inline constexpr int InvalidIsolation = 6;
inline constexpr int InvalidTransaction = 7;
inline constexpr int InvalidUserPassword = 12;
inline constexpr int ConnectionFailed = 21;
inline constexpr int DriverInitFailed = 22;
// Our own: a call went unanswered past Request Timeout and was broken off; the server message is
// the number of seconds.
inline constexpr int TimedOut = 26;
// Our own: the user broke a call off while waiting for it.
inline constexpr int Cancelled = 27;
}  // namespace driver_code

// A failure inside a driver: a code (driver_code), the server's message, if any, and what kind of
// refused write it was, where the driver can tell.
class DriverError : public std::runtime_error {
  public:
    DriverError(int code, std::string serverMessage, Refusal refusal = Refusal::None)
        : std::runtime_error(serverMessage),
          code_(code),
          serverMessage_(std::move(serverMessage)),
          refusal_(refusal) {}
    int code() const { return code_; }
    const std::string& serverMessage() const { return serverMessage_; }
    Refusal refusal() const { return refusal_; }

  private:
    int code_;
    std::string serverMessage_;
    Refusal refusal_;
};

// Options from the connection's parameters; each is set only when its key is present.
struct DriverOptions {
    std::optional<std::string> hostName;
    std::optional<std::string> roleName;
    std::optional<bool> waitOnLocks;
    // With waitOnLocks, the longest a writing transaction waits for a row another holds, in
    // seconds; 0 waits not at all. Unset: no limit.
    std::optional<int> lockTimeout;
    std::optional<bool> commitRetain;
    std::optional<bool> autoCommit;
    std::optional<std::string> blockingMode;
    std::optional<std::string> serverCharSet;  // the connection character set; never empty
    Isolation isolation = Isolation::ReadCommitted;
    std::optional<int> sqlDialect;
    std::optional<bool> osAuthentication;
    std::optional<std::string> serverPort;
    std::optional<bool> multipleTransaction;
    std::optional<bool> trimChar;
    std::optional<std::string> customString;
    std::optional<std::string> connectionTimeout;
    // The longest a single call to the server may go unanswered before it is broken off, in
    // seconds; 0 or unset: no bound. A write that waits on a row lock has lockTimeout on top.
    std::optional<int> requestTimeout;
};

// Rows of one query. Destroying the cursor closes it.
class DriverCursor {
  public:
    virtual ~DriverCursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Fills row with the next row's values, one per column; false after the last row.
    virtual bool fetch(std::vector<Value>& row) = 0;
};

class DriverStatement {
  public:
    virtual ~DriverStatement() = default;
    // Runs an insert, update or delete with positional parameters; returns the rows affected.
    virtual std::int64_t execute(const std::vector<Value>& params) = 0;
    // Runs a select with positional parameters.
    virtual std::unique_ptr<DriverCursor> open(const std::vector<Value>& params) = 0;
};

// Where the database's transactions stand: the oldest one still active and the number the next
// one will get. A transaction active at some moment has a number at least the oldest active one
// read before that moment, and below the next number read after it.
struct TransactionMarks {
    std::int64_t oldestActive = 0;
    std::int64_t next = 0;
};

class DriverConnection {
  public:
    virtual ~DriverConnection() = default;
    virtual void connect(const std::string& database, const std::string& user,
                         const std::string& password, const DriverOptions& options) = 0;
    virtual void disconnect() = 0;
    // Breaks off the call running on the connection now, from any thread (the user gave up
    // waiting for it); that call then fails with driver_code::Cancelled. Without a running call,
    // nothing happens.
    virtual void breakOff() {}
    // Asks the server something only it can answer (one round trip), to find out whether the
    // link is still there; fails as any call does (a lost link: driver_code::ConnectionFailed).
    virtual void probe() {}
    // Where the database's transactions stand (one round trip); none from a driver that cannot
    // say.
    virtual std::optional<TransactionMarks> transactionMarks() { return std::nullopt; }

    // The schema name for catalogue requests (the user name).
    virtual void setSchema(const std::string& schema) { (void)schema; }  // no catalogue here
    // How much of a blob to fetch; -1 for all.
    virtual void setBlobSize(int blobSize) { (void)blobSize; }  // drivers read blobs whole

    virtual void beginTransaction(Isolation isolation) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Outside an explicit transaction, writes run in short transactions of the driver's own and
    // reads in one read-committed transaction that the connection keeps open, so every read sees
    // what others have committed before it runs.
    virtual std::unique_ptr<DriverStatement> prepare(const std::string& sql) = 0;

    // The character that encloses table and column names; empty when there is none.
    virtual std::string identifierQuote() const = 0;
    virtual bool supportsTransactions() const { return true; }
    virtual bool supportsMultipleTransactions() const { return false; }  // the safe assumption

    // Event alerts: waits for the named event, which the database posts after the poster's
    // commit, unless a wait is queued already. Once it is posted, onPosted runs once, on a thread
    // of the driver's (it must only hand over), and the wait is over until the next call. Ends
    // with the connection. False when the driver has no event alerts.
    virtual bool listen(const std::string& eventName, std::function<void()> onPosted) {
        (void)eventName;
        (void)onPosted;
        return false;
    }
};

class Driver {
  public:
    virtual ~Driver() = default;
    virtual std::unique_ptr<DriverConnection> createConnection() = 0;
};

}  // namespace plusitem::db

// The entry point of a driver library: loads the client library vendorLib and hands out a new
// driver, owned by the caller. Returns 0 on success; on failure *driver stays null.
extern "C" {
typedef int (*PlusItemDriverEntryPoint)(const char* vendorLib, const char* errorResourceFile,
                                        plusitem::db::Driver** driver);
}
