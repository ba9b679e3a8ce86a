#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "plusitem/db/BusyIndicator.h"
#include "plusitem/db/CallThread.h"
#include "plusitem/db/ConfigLocator.h"
#include "plusitem/db/Driver.h"
#include "plusitem/db/LinkStatus.h"
#include "plusitem/db/Parameters.h"
#include "plusitem/db/RunningStep.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

class SqlConnection;

// Something that keeps a query open on a connection; closed by the connection before it
// disconnects.
class ConnectionClient {
  public:
    virtual ~ConnectionClient() = default;
    virtual void closeForDisconnect() = 0;
};

// A statement prepared once and run many times. Errors come out as Error with the composed text.
class PreparedStatement {
  public:
    PreparedStatement(SqlConnection& connection, std::unique_ptr<DriverStatement> statement,
                      std::string sql);
    std::int64_t execute(const std::vector<Value>& params);
    std::unique_ptr<DriverCursor> open(const std::vector<Value>& params);

  private:
    SqlConnection& connection_;
    std::unique_ptr<DriverStatement> statement_;
    std::string sql_;
};

// The dialog's one database connection: reads its settings from the configuration files at each
// connect, loads the driver library, and runs every read and write of the dialog.
//
// With a waiter (setCallWaiter), every call to the driver runs on the connection's own thread
// while the caller's thread waits through the waiter (a window keeps painting); whole steps are
// handed over with handOver, so that a statement and all its rows cross once. A call the user
// breaks off (breakOff) or that the server never answered leaves the connection lost; the next
// operation outside a transaction connects again, once, with the same parameters.
//
// Threads. The connection is the caller's: the thread that made it calls it. A piece of work
// handed over (handOver, startAhead) runs on the connection's thread, and while it runs the
// caller touches none of the members below but the guarded ones: it waits (handOver) or leaves
// the connection alone until it has finished the work (finishAhead; every other use finishes it
// first). So each member is one of:
//   - the caller's alone, never touched by the work: waiter_, handOverDepth_, handOvers_, ahead_,
//     busy_ (a busy period is the caller's operation; work on the connection's thread runs
//     inside the one of the operation that handed it over);
//   - lent with the work: the rest (the link, the driver, the state, the transaction count, the
//     clients, the parameters), used by the work while it runs and by the caller otherwise;
//     CallThread's hand-over orders the two;
//   - guarded by a lock of its own: steps_ (the running step and the break-off aimed at it, and
//     the link a break-off reaches: the waiting thread breaks off while the work runs) and
//     status_ (whether the link is lost, by which failure, the last error's text: written by
//     whichever thread's call failed, read by the caller's at any time).
class SqlConnection {
  public:
    enum class State { Closed, Connecting, Open, Executing, Disconnecting };

    // name is the component name put in front of some messages ("SQLConnection1");
    // connectionName the section of the connection file ("Tovrel").
    SqlConnection(std::string name, std::string connectionName, ConfigLocator locator = {});
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    const std::string& name() const { return name_; }
    State state() const { return state_; }
    bool connected() const { return state_ == State::Open || state_ == State::Executing; }

    void open();   // connect
    void close();  // disconnect; closes every client first

    // Parameters as last read from the connection file.
    const Parameters& params() const { return params_; }
    Isolation isolation() const;

    // The busy notification (the hourglass): called with true when a connect, a statement, a
    // fetch or a transaction's start or end begins and with false when it ends, also when it
    // fails; once for a whole operation that holds a BusyScope on busyIndicator() (see there).
    void setBusyHandler(std::function<void(bool)> handler) { busy_.setHandler(std::move(handler)); }
    BusyIndicator& busyIndicator() { return busy_; }

    // Sees every statement text and its parameters as it is sent to the driver (tests and
    // benchmarks count and check them here; nothing is logged).
    using TraceHandler =
        std::function<void(const std::string& sql, const std::vector<Value>& params)>;
    void setTraceHandler(TraceHandler handler) { trace_ = std::move(handler); }

    // Reads and statements. A closed connection connects first.
    std::unique_ptr<PreparedStatement> prepare(const std::string& sql);
    std::unique_ptr<DriverCursor> openQuery(const std::string& sql,
                                            const std::vector<Value>& params = {});
    std::int64_t execute(const std::string& sql, const std::vector<Value>& params);

    // Waits for the named event alert (see DriverConnection::listen): onPosted runs once, on a
    // thread of the driver's, after the next commit that posts it. A closed connection connects
    // first. False when the driver has no event alerts.
    bool listen(const std::string& eventName, std::function<void()> onPosted);
    // Where the database's transactions stand now (see TransactionMarks); none from a driver
    // that cannot say. A closed connection connects first.
    std::optional<TransactionMarks> transactionMarks();

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return transactionCount_ > 0; }
    int transactionCount() const { return transactionCount_; }

    const std::string& identifierQuote() const { return quote_; }

    // Where the caller waits while the connection's thread works; null: calls run on the caller's
    // thread. Set before the first call.
    void setCallWaiter(CallWaiter* waiter) { waiter_ = waiter; }
    // Runs work, a step of calls on this connection, on the connection's thread as one piece (or
    // at once, on the connection's thread or without a waiter), inside a busy period; returns what
    // work returns and throws what it throws. Work started ahead is finished first. A step that
    // was broken off, or an operation whose link was lost, fails here at once.
    template <typename Work>
    auto handOver(Work&& work) -> std::invoke_result_t<Work&> {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            runHandedOver(work);
        } else {
            std::optional<Result> result;
            runHandedOver([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }
    // The first connect and load while the caller builds its window: work, a step of calls, runs
    // on the connection's thread from startAhead on, and nothing else may use the connection until
    // finishAhead has returned; finishAhead waits for it (through waiter, or blocking without one)
    // and throws what work threw. The work stays started ahead until its finishAhead returns; a
    // second startAhead, and every other use of the connection, finishes it first (through the
    // connection's waiter). abandonAhead breaks a started one off and waits for its end, quietly
    // (for a caller that will not use it: its window could not be made).
    void startAhead(std::function<void()> work);
    void finishAhead(CallWaiter* waiter);
    void abandonAhead();
    // Whether work started ahead has ended (or none was started): finishing it would not wait.
    // Any other use of the connection finishes it first, through the waiter, so it is also used
    // for work in the background (the live view's reading); such work catches what it throws.
    bool aheadFinished() const { return !ahead_ || thread_.idle(); }
    // Operations handed over from the caller's thread so far: work in the background that sees
    // the count grow knows that the caller used the connection meanwhile.
    std::uint64_t handOvers() const { return handOvers_; }
    // Links made so far: what was set up on a link (an event alert) has to be set up again when
    // the count grows.
    std::uint64_t links() const { return links_; }
    // For work started ahead (a reading in the background): a link that was lost goes and a new
    // one is made with the parameters already read, as the next operation would do, so that
    // what was set up on the old link can be set up again before the user comes back. Outside a
    // transaction only; throws what connecting throws.
    void connectAgain();
    // A query run on every new link right after the connect, its one row read (what the session
    // is to know of the program: a context variable). Part of connecting: it fails the connect as
    // any of its calls would. Set before the first call.
    void setLinkSetUp(std::string sql, std::vector<Value> params) {
        linkSetUpSql_ = std::move(sql);
        linkSetUpParams_ = std::move(params);
    }
    // How long a link may go without an answer before an operation first asks the server whether
    // it is still there (one round trip): a link that died meanwhile (the server restarted, a
    // router reset) is then made again within that operation, once, instead of failing it.
    void setQuietLinkCheck(std::chrono::milliseconds after) { quietLinkCheck_ = after; }
    // Breaks off the step that runs now and its call, from the waiting thread (the user's "break
    // off"): the call fails as cancelled, and so does every later call of the same operation. A
    // break-off that comes once the step has ended does nothing: the next step runs as usual.
    void breakOff();
    // Whether the link to the database was lost (broken off, timed out, gone); the next operation
    // connects again. Any thread.
    bool lost() const { return status_.lost(); }

    void addClient(ConnectionClient* client);
    void removeClient(ConnectionClient* client);

    // Turns a driver failure into the user's text and remembers it as the previous error.
    [[noreturn]] void raise(const DriverError& error);

  private:
    friend class PreparedStatement;
    void runHandedOver(const std::function<void()>& work);
    void runStep(const std::function<void()>& work);
    void settleAhead();
    void settleLostLink();
    void reviveQuietLink();
    void dropLostLink();
    void failIfLost();
    void setLink(std::unique_ptr<DriverConnection> link);
    std::unique_ptr<DriverConnection> takeLink();
    void connect();
    void attach(const std::string& library, const std::string& vendorLib,
                const std::string& entryName, const std::string& database, int lockWait,
                int requestWait);
    void readParameters();
    std::string driverName() const;

    // Set once, at construction.
    std::string name_;
    std::string connectionName_;
    ConfigLocator locator_;
    std::string connectionFile_;

    // The caller's alone.
    CallWaiter* waiter_ = nullptr;
    int handOverDepth_ = 0;  // operations handed over and not yet back (or being finished)
    std::uint64_t handOvers_ = 0;
    bool ahead_ = false;  // work started ahead whose finishAhead has not returned
    BusyIndicator busy_;

    // Lent with the work (trace_ is set before the first call and only read after).
    TraceHandler trace_;
    bool paramsRead_ = false;
    Parameters params_;
    State state_ = State::Closed;
    std::unique_ptr<Driver> driver_;
    std::unique_ptr<DriverConnection> link_;  // changed only through setLink and takeLink
    std::string quote_;
    bool supportsTransactions_ = true;
    bool supportsMultipleTransactions_ = false;
    int transactionCount_ = 0;
    std::vector<ConnectionClient*> clients_;
    std::uint64_t links_ = 0;  // links made: counted where connect runs
    // The end of the last step that succeeded, or of the connect: how long the link was quiet.
    std::chrono::steady_clock::time_point lastAnswer_;
    std::chrono::milliseconds quietLinkCheck_{5000};  // set before the first call
    std::string linkSetUpSql_;                        // set before the first call
    std::vector<Value> linkSetUpParams_;

    // Guarded by locks of their own.
    RunningStep steps_;
    LinkStatus status_;

    CallThread thread_;  // last: ended before anything its work may use goes
};

}  // namespace plusitem::db
