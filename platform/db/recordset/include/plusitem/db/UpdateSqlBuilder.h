#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plusitem/db/ChangeLog.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

struct SqlStatement {
    std::string text;
    std::vector<Value> params;
};

// Builds the one statement that writes a pending change, and the one that reads a refused change's
// row again: the only place where the provider's SQL is made. Every name is enclosed in the
// connection's quote character and every value is a positional parameter "?". The row condition
// compares every column with its old value ("is null" for no value), except blobs and text columns
// of 8191 bytes or more.
class UpdateSqlBuilder {
  public:
    UpdateSqlBuilder(std::string table, std::vector<ColumnInfo> columns, std::string quote);

    // No statement for a modify that changes no column. Fails with "Unable to find record.  No
    // key specified" for a modify or delete when no column can take part in the row condition.
    std::optional<SqlStatement> build(ChangeKind kind, const std::vector<Value>& oldValues,
                                      const std::vector<Value>& newValues) const;

    // Reads one row as the database holds it now: every column in column order, the row found by
    // the values of its key columns (indexes into the columns) in values.
    SqlStatement buildRead(const std::vector<std::size_t>& keyColumns,
                           const std::vector<Value>& values) const;

    // The first name after "from" in a command text; an unquoted name in upper case, as the
    // database folds it. Empty when there is none.
    static std::string tableFromCommandText(const std::string& commandText);

  private:
    std::string quoted(const std::string& name) const;
    void appendRowCondition(SqlStatement& statement, const std::vector<Value>& oldValues) const;
    static bool inRowCondition(const ColumnInfo& column);

    std::string table_;
    std::vector<ColumnInfo> columns_;
    std::string quote_;
};

}  // namespace plusitem::db
