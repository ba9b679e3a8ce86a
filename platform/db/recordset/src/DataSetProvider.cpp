#include "plusitem/db/DataSetProvider.h"

#include <algorithm>

#include "plusitem/db/Error.h"
#include "plusitem/db/IniFile.h"
#include "plusitem/db/RowBlock.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/db/SqlQuery.h"
#include "plusitem/db/UpdateSqlBuilder.h"

namespace plusitem::db {

DataSetProvider::DataSetProvider(std::string name, SqlQuery* dataSet)
    : name_(std::move(name)), dataSet_(dataSet) {}

SqlQuery& DataSetProvider::query() const {
    if (dataSet_ == nullptr) {
        throw Error(name_ + ": Missing DataSet property");
    }
    return *dataSet_;
}

DataPacket DataSetProvider::getRecords() {
    SqlQuery& q = query();
    if (q.connection() == nullptr) {
        return readRecords(q);  // fails as the query does without a connection
    }
    // Opening, every fetch and closing make one step on the connection's thread.
    return q.connection()->handOver([&] { return readRecords(q); });
}

DataPacket DataSetProvider::readRecords(SqlQuery& q) {
    const bool opened = !q.active();
    if (opened) {
        q.open();
    }
    DataPacket packet;
    try {
        packet.columns = q.columns();
        RowBlockBuilder rows;
        std::vector<Value> row;
        while (q.fetch(row)) {
            rows.add(row);
        }
        packet.storage = rows.finish(packet.rows);
    } catch (...) {
        if (opened) {
            q.close();
        }
        throw;
    }
    if (opened) {
        q.close();
    }
    return packet;
}

ApplyResult DataSetProvider::applyUpdates(const std::vector<ColumnInfo>& columns,
                                          const std::vector<Change>& changes, int maxErrors) {
    SqlQuery& q = query();
    if (q.connection() == nullptr) {
        throw Error(q.name() + ": SQLConnection property required for this operation");
    }
    // The whole log, with its transaction and the reads that classify a refusal, is one step
    // on the connection's thread.
    return q.connection()->handOver([&] { return writeChanges(q, columns, changes, maxErrors); });
}

ApplyResult DataSetProvider::writeChanges(SqlQuery& q, const std::vector<ColumnInfo>& columns,
                                          const std::vector<Change>& changes, int maxErrors) {
    SqlConnection& connection = *q.connection();
    const UpdateSqlBuilder builder(UpdateSqlBuilder::tableFromCommandText(q.commandText()), columns,
                                   connection.identifierQuote());

    const bool ownTransaction = !connection.inTransaction();
    if (ownTransaction) {
        connection.startTransaction();
    }
    bool transactionOpen = ownTransaction;
    bool rolledBack = false;
    ApplyResult result;
    // The first failed change, and the database's word on why, for classifying it afterwards.
    std::optional<std::size_t> firstFailed;
    std::optional<Refusal> firstRefusal;  // none: more than one row, nothing to resolve
    auto fail = [&](std::size_t index, const std::string& message, std::optional<Refusal> refusal) {
        if (result.errorCount++ == 0) {
            result.firstError = message;
            firstFailed = index;
            firstRefusal = refusal;
        }
    };

    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        try {
            const auto statement =
                builder.build(change.kind, change.oldValues.unpack(), change.newValues.unpack());
            if (!statement) {
                result.applied.push_back(i);  // nothing changed: counts as written
                continue;
            }
            const auto rows = connection.execute(statement->text, statement->params);
            if (rows == 1) {
                result.applied.push_back(i);
            } else if (rows == 0) {
                fail(i, "Record not found or changed by another user", Refusal::None);
            } else {
                if (transactionOpen) {
                    transactionOpen = false;
                    rolledBack = true;
                    connection.rollback();
                }
                fail(i, "Update affected more than 1 record.", std::nullopt);
            }
        } catch (const Error& e) {
            // Only a refusal the driver could name is resolvable; the rest are plain failures.
            fail(i, e.what(),
                 e.refusal() == Refusal::None ? std::nullopt : std::optional(e.refusal()));
        }
        if (rolledBack || (maxErrors >= 0 && result.errorCount > maxErrors)) {
            break;
        }
    }

    if (transactionOpen) {
        if (maxErrors >= 0 && result.errorCount > maxErrors) {
            rolledBack = true;
            connection.rollback();
        } else {
            try {
                connection.commit();
            } catch (...) {
                if (connection.inTransaction()) {
                    try {
                        connection.rollback();
                    } catch (const Error&) {
                        // the commit's error is the one to report
                    }
                }
                throw;
            }
        }
    }
    if (rolledBack) {
        result.applied.clear();
    }
    if (firstFailed && firstRefusal) {
        result.refused =
            classify(builder, columns, changes[*firstFailed], *firstFailed, *firstRefusal);
        if (result.refused && (changes.size() == 1 || !rolledBack) &&
            alreadyWritten(changes[*firstFailed], *result.refused)) {
            // Written before: an earlier try reached the database and its answer was lost (a
            // broken connection, a time-out). Done, and not written twice.
            result.applied.push_back(*firstFailed);
            std::sort(result.applied.begin(), result.applied.end());
            result.refused.reset();
            result.firstError.clear();
            --result.errorCount;
        }
    }
    return result;
}

bool DataSetProvider::alreadyWritten(const Change& change, const RefusedChange& refused) {
    // An update whose row already holds exactly the values it was to write, or an insert whose
    // key exists with exactly the new row's values.
    const bool update =
        change.kind == ChangeKind::Modify && refused.reason == ConflictReason::Changed;
    const bool insert =
        change.kind == ChangeKind::Insert && refused.reason == ConflictReason::Duplicate;
    return (update || insert) && refused.current && *refused.current == change.newValues.unpack();
}

std::optional<RefusedChange> DataSetProvider::classify(const UpdateSqlBuilder& builder,
                                                       const std::vector<ColumnInfo>& columns,
                                                       const Change& change, std::size_t index,
                                                       Refusal refusal) const {
    if (keyFields_.empty()) {
        return std::nullopt;
    }
    std::vector<std::size_t> keyColumns;
    for (const std::string& name : keyFields_) {
        std::size_t i = 0;
        while (i < columns.size() && !equalsIgnoreCase(columns[i].name, name)) {
            ++i;
        }
        if (i == columns.size()) {
            return std::nullopt;
        }
        keyColumns.push_back(i);
    }
    RefusedChange refused;
    refused.index = index;
    // A new row is looked for by the key it was to have; any other by the key it was loaded with.
    const PackedRow& keyRow =
        change.kind == ChangeKind::Insert ? change.newValues : change.oldValues;
    try {
        const SqlStatement read = builder.buildRead(keyColumns, keyRow.unpack());
        SqlConnection& connection = *query().connection();
        auto cursor = connection.openQuery(read.text, read.params);
        std::vector<Value> row;
        if (cursor->fetch(row)) {
            refused.current = row;
        }
    } catch (const Error&) {
        return std::nullopt;  // the row cannot be read: the refusal stays a plain failure
    }
    switch (refusal) {
        case Refusal::DuplicateKey:
            refused.reason = ConflictReason::Duplicate;
            break;
        case Refusal::Locked:
            // A wait that ended because the holder committed: the row is no longer held, and
            // what it is now is the reason (changed, or gone). Still as loaded, it is held yet.
            if (change.kind != ChangeKind::Insert && !refused.current) {
                refused.reason = ConflictReason::Deleted;
            } else if (change.kind != ChangeKind::Insert &&
                       *refused.current != change.oldValues.unpack()) {
                refused.reason = ConflictReason::Changed;
            } else {
                refused.reason = ConflictReason::Locked;
            }
            break;
        case Refusal::None:
            refused.reason = refused.current ? ConflictReason::Changed : ConflictReason::Deleted;
            break;
    }
    return refused;
}

}  // namespace plusitem::db
