#pragma once

#include <memory>

#include "PreparedStatement.h"
#include "Transaction.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

// The rows of one open select. A read outside an explicit transaction owns a short read-only
// transaction, committed when the rows end or the cursor closes, so the next read sees what
// others have committed by then.
class FbCursor : public db::DriverCursor {
  public:
    FbCursor(std::shared_ptr<PreparedStatement> statement, std::shared_ptr<Transaction> transaction,
             bool ownsTransaction);
    ~FbCursor() override;

    const std::vector<db::ColumnInfo>& columns() const override { return statement_->columns(); }
    bool fetch(std::vector<db::Value>& row) override;

    // Closes the server's cursor and ends the own transaction; nothing to fetch afterwards.
    void close() noexcept;

  private:
    std::shared_ptr<PreparedStatement> statement_;
    std::shared_ptr<Transaction> transaction_;
    bool ownsTransaction_;
    bool open_ = true;
};

}  // namespace plusitem::firebird
