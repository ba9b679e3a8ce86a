/*
 * Runs one prepared driver statement on its connection. Each call is traced first, then run as a
 * handed-over step, and any DriverError becomes the connection's Error through raise.
 */
#include "plusitem/db/SqlConnection.h"

namespace plusitem::db {

PreparedStatement::PreparedStatement(SqlConnection& connection,
                                     std::unique_ptr<DriverStatement> statement, std::string sql)
    : connection_(connection), statement_(std::move(statement)), sql_(std::move(sql)) {}

std::int64_t PreparedStatement::execute(const std::vector<Value>& params) {
    if (connection_.trace_) {
        connection_.trace_(sql_, params);
    }
    return connection_.handOver([&]() -> std::int64_t {
        // The state reads Executing only while the driver executes. It returns to Open both on
        // success and on a DriverError. Because raise always throws, the lambda never ends without
        // a value.
        connection_.state_ = SqlConnection::State::Executing;
        try {
            const auto rows = statement_->execute(params);
            connection_.state_ = SqlConnection::State::Open;
            return rows;
        } catch (const DriverError& e) {
            connection_.state_ = SqlConnection::State::Open;
            connection_.raise(e);
        }
    });
}

std::unique_ptr<DriverCursor> PreparedStatement::open(const std::vector<Value>& params) {
    if (connection_.trace_) {
        connection_.trace_(sql_, params);
    }
    return connection_.handOver([&]() -> std::unique_ptr<DriverCursor> {
        // Opening a cursor leaves the connection's state as it is, unlike execute.
        try {
            return statement_->open(params);
        } catch (const DriverError& e) {
            connection_.raise(e);
        }
    });
}

}  // namespace plusitem::db
