#pragma once

#include <memory>

#include "PreparedStatement.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

// A prepared statement run with positional parameters: in the open explicit transaction, or
// outside one, a write in a short transaction of its own (committed at once) and a read in the
// connection's kept read transaction. A cursor it opened may outlive it: the prepared statement
// stays until both are gone.
class FbStatement : public db::DriverStatement {
  public:
    explicit FbStatement(std::shared_ptr<PreparedStatement> statement)
        : statement_(std::move(statement)) {}

    std::int64_t execute(const std::vector<db::Value>& params) override;
    std::unique_ptr<db::DriverCursor> open(const std::vector<db::Value>& params) override;

  private:
    void closeCursor();
    // Binds params and runs the statement in transaction.
    void run(Transaction& transaction, const std::vector<db::Value>& params);

    std::shared_ptr<PreparedStatement> statement_;
};

}  // namespace plusitem::firebird
