/*
 * A named query on a SqlConnection. open prepares the command text if needed, registers the query
 * as a client of the connection, and opens a cursor. fetch and close run their driver calls
 * through the connection's handOver. closeForDisconnect lets the connection drop the cursor and
 * statement without a removal.
 */
#include "plusitem/db/SqlQuery.h"

#include "plusitem/db/Error.h"

namespace plusitem::db {

SqlQuery::SqlQuery(std::string name, SqlConnection* connection)
    : name_(std::move(name)), connection_(connection) {}

SqlQuery::~SqlQuery() {
    unprepare();
}

void SqlQuery::setConnection(SqlConnection* connection) {
    if (connection != connection_) {
        // Unpreparing first removes the query from the old connection's client list before the
        // pointer changes.
        unprepare();
        connection_ = connection;
    }
}

void SqlQuery::setCommandText(std::string text) {
    close();
    // The same text keeps the prepared statement. A new text drops it, and the registration with
    // it.
    if (text != commandText_) {
        unprepare();
        commandText_ = std::move(text);
    }
}

void SqlQuery::open() {
    if (connection_ == nullptr) {
        throw Error(name_ + ": SQLConnection property required for this operation");
    }
    // close unprepares unless keepPrepared_ is set, so without that flag each open prepares the
    // text again.
    close();
    if (!prepared_) {
        prepared_ = connection_->prepare(commandText_);
        if (!registered_) {
            connection_->addClient(this);
            registered_ = true;
        }
    }
    cursor_ = prepared_->open(params_);
}

void SqlQuery::close() {
    if (cursor_) {
        // Closing a cursor may take a request to the database.
        if (connection_ != nullptr) {
            connection_->handOver([this] { cursor_.reset(); });
        }
        // This also clears the cursor when the query has no connection to hand the reset to.
        cursor_.reset();
    }
    if (!keepPrepared_) {
        unprepare();
    }
}

const std::vector<ColumnInfo>& SqlQuery::columns() const {
    return cursor_ ? cursor_->columns() : noColumns_;
}

bool SqlQuery::fetch(std::vector<Value>& row) {
    if (!cursor_) {
        return false;
    }
    return connection_->handOver([&] {
        try {
            // The cursor is checked again inside the step. Dropping a lost link before the work
            // runs calls closeForDisconnect, which resets it, and fetch then returns false.
            return cursor_ != nullptr && cursor_->fetch(row);
        } catch (const DriverError& e) {
            connection_->raise(e);
        }
    });
}

void SqlQuery::unprepare() {
    // The cursor goes before the statement it came from.
    cursor_.reset();
    prepared_.reset();
    if (registered_ && connection_ != nullptr) {
        connection_->removeClient(this);
    }
    registered_ = false;
}

void SqlQuery::closeForDisconnect() {
    // The connection has already taken us off its list.
    registered_ = false;
    cursor_.reset();
    prepared_.reset();
}

}  // namespace plusitem::db
