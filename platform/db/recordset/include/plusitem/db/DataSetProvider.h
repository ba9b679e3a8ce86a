#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "plusitem/db/ChangeLog.h"
#include "plusitem/db/Conflict.h"
#include "plusitem/db/DataPacket.h"
#include "plusitem/db/Refusal.h"

namespace plusitem::db {

class SqlQuery;
class UpdateSqlBuilder;

// The first failed change of a write-through, when it is one the user can resolve.
struct RefusedChange {
    std::size_t index = 0;  // into the changes sent
    ConflictReason reason = ConflictReason::Changed;
    // The row as the database holds it now, read after the write-through ended; none when gone.
    std::optional<std::vector<Value>> current;
};

// What became of a change log sent to the provider.
struct ApplyResult {
    int errorCount = 0;
    std::vector<std::size_t> applied;  // indexes of the changes now in the database
    std::string firstError;            // the message of the first failed change
    std::optional<RefusedChange> refused;
};

// Packs a query's rows for a record set, and writes a record set's change log back to the table
// named after "from" in the query's command text, with statements of its own (UpdateSqlBuilder),
// never through the query. Options: none, so an update or delete touching more than one row is
// an error and rows written are not read back.
class DataSetProvider {
  public:
    explicit DataSetProvider(std::string name, SqlQuery* dataSet = nullptr);

    const std::string& name() const { return name_; }
    void setDataSet(SqlQuery* dataSet) { dataSet_ = dataSet; }
    // The columns that find a row again when a write was refused (the table's unique key).
    void setKeyFields(std::vector<std::string> names) { keyFields_ = std::move(names); }
    SqlQuery* dataSet() const { return dataSet_; }

    // All rows with their column descriptions, in one request. A query that was closed is
    // opened and, once every row is read, closed again.
    DataPacket getRecords();

    // Writes the changes in order, in one transaction unless the connection has one open. Each
    // change must affect exactly one row: 0 fails it with "Record not found or changed by
    // another user", more than one rolls the transaction back at once and fails it with
    // "Update affected more than 1 record."; a database error fails it with the database's
    // text. Processing stops once more than maxErrors changes failed (-1: no limit) or the
    // transaction was rolled back; then the transaction is rolled back and nothing counts as
    // applied, else it is committed. Failing to start or end the transaction is an error of the
    // whole call, raised.
    //
    // With key fields set, the first failed change is classified once the transaction has
    // ended (refused): no row affected and the row still found by its loaded key is changed,
    // not found is deleted; the database's duplicate-key and lock refusals are duplicate and
    // locked. Its row is read again by its key (a new row's by the key it was to have).
    ApplyResult applyUpdates(const std::vector<ColumnInfo>& columns,
                             const std::vector<Change>& changes, int maxErrors);

  private:
    DataPacket readRecords(SqlQuery& q);
    ApplyResult writeChanges(SqlQuery& q, const std::vector<ColumnInfo>& columns,
                             const std::vector<Change>& changes, int maxErrors);
    SqlQuery& query() const;
    // Whether a refused change is in the database already, exactly as it was to be written.
    static bool alreadyWritten(const Change& change, const RefusedChange& refused);
    std::optional<RefusedChange> classify(const UpdateSqlBuilder& builder,
                                          const std::vector<ColumnInfo>& columns,
                                          const Change& change, std::size_t index,
                                          Refusal refusal) const;

    std::string name_;
    std::vector<std::string> keyFields_;
    SqlQuery* dataSet_ = nullptr;
};

}  // namespace plusitem::db
