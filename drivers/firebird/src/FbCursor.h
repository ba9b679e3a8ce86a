#pragma once

#include <memory>

#include "PreparedStatement.h"
#include "Transaction.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

// What closing a cursor does to its transaction: nothing (an explicit one), a check after a
// failure (the connection's kept read transaction), or a commit (a short one of its own).
enum class Ending { None, Kept, Commit };

// The rows of one open select.
class FbCursor : public db::DriverCursor {
  public:
    FbCursor(std::shared_ptr<PreparedStatement> statement, std::shared_ptr<Transaction> transaction,
             Ending ending);
    ~FbCursor() override;

    const std::vector<db::ColumnInfo>& columns() const override { return statement_->columns(); }
    bool fetch(std::vector<db::Value>& row) override;

    // Closes the server's cursor and ends a short transaction; nothing to fetch afterwards.
    void close() noexcept;

  private:
    std::shared_ptr<PreparedStatement> statement_;
    std::shared_ptr<Transaction> transaction_;
    Ending ending_;
    bool open_ = true;
};

}  // namespace plusitem::firebird
