#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plusitem/db/BusyIndicator.h"
#include "plusitem/db/ConfigLocator.h"
#include "plusitem/db/Driver.h"
#include "plusitem/db/Parameters.h"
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

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return transactionCount_ > 0; }
    int transactionCount() const { return transactionCount_; }

    const std::string& identifierQuote() const { return quote_; }

    void addClient(ConnectionClient* client);
    void removeClient(ConnectionClient* client);

    // Turns a driver failure into the user's text and remembers it as the previous error.
    [[noreturn]] void raise(const DriverError& error);

  private:
    friend class PreparedStatement;
    void connect();
    void readParameters();
    std::string driverName() const;

    std::string name_;
    std::string connectionName_;
    ConfigLocator locator_;
    std::string connectionFile_;
    bool paramsRead_ = false;
    Parameters params_;
    State state_ = State::Closed;
    BusyIndicator busy_;
    TraceHandler trace_;
    std::unique_ptr<Driver> driver_;
    std::unique_ptr<DriverConnection> link_;
    std::string quote_;
    bool supportsTransactions_ = true;
    bool supportsMultipleTransactions_ = false;
    int transactionCount_ = 0;
    std::string previousError_;
    std::vector<ConnectionClient*> clients_;
};

}  // namespace plusitem::db
