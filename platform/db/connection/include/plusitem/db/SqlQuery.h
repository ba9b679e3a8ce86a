#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plusitem/db/Driver.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

// A query on the connection: a command text with positional parameters, opened to read its rows.
// Closing it drops its prepared statement, unless it keeps it prepared (setKeepPrepared): then a
// query run again and again with the same text and new parameters costs one execute each time.
// The connection closes the query (and drops the prepared statement) before it disconnects; the
// query must not outlive its connection unless it is given another one first.
class SqlQuery : public ConnectionClient {
  public:
    explicit SqlQuery(std::string name, SqlConnection* connection = nullptr);
    ~SqlQuery() override;
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;

    const std::string& name() const { return name_; }
    void setConnection(SqlConnection* connection);
    SqlConnection* connection() const { return connection_; }

    // Closes the query; a different text also drops the prepared statement.
    void setCommandText(std::string text);
    const std::string& commandText() const { return commandText_; }
    void setParams(std::vector<Value> params) { params_ = std::move(params); }
    // Keep the statement prepared across close and open while the text stays the same.
    void setKeepPrepared(bool keep) { keepPrepared_ = keep; }

    // Runs the command text. Fails with "<name>: SQLConnection property required for this
    // operation" without a connection; database errors with the connection's composed text.
    void open();
    void close();
    bool active() const { return cursor_ != nullptr; }

    // The columns of the open query.
    const std::vector<ColumnInfo>& columns() const;
    // The next row; false after the last (the query stays open until closed).
    bool fetch(std::vector<Value>& row);

    void closeForDisconnect() override;

  private:
    void unprepare();

    std::string name_;
    SqlConnection* connection_ = nullptr;
    bool registered_ = false;
    bool keepPrepared_ = false;
    std::string commandText_;
    std::vector<Value> params_;
    std::vector<ColumnInfo> noColumns_;
    std::unique_ptr<PreparedStatement> prepared_;  // declared before the cursor: outlives it
    std::unique_ptr<DriverCursor> cursor_;
};

}  // namespace plusitem::db
