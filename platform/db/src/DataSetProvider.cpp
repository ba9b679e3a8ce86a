/*
 * Reads a query's rows into a packet and writes a list of changes back through the query's
 * connection. getRecords opens the query only when it is closed and closes it again afterwards,
 * also when fetching throws. applyUpdates builds one statement per change and runs it inside the
 * caller's transaction or one of its own. It stops once the error count passes maxErrors, and a
 * negative maxErrors never stops it.
 */
#include "plusitem/db/DataSetProvider.h"

#include "plusitem/db/Error.h"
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
    // Only a query this call opened is closed again; one that was open before stays open.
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
    SqlConnection& connection = *q.connection();
    const UpdateSqlBuilder builder(UpdateSqlBuilder::tableFromCommandText(q.commandText()), columns,
                                   connection.identifierQuote());

    // A transaction the caller already holds is never committed or rolled back here; only one
    // started by this call is.
    const bool ownTransaction = !connection.inTransaction();
    if (ownTransaction) {
        connection.startTransaction();
    }
    bool transactionOpen = ownTransaction;
    bool rolledBack = false;
    ApplyResult result;
    // Counts every failure but keeps only the first message.
    auto fail = [&result](const std::string& message) {
        if (result.errorCount++ == 0) {
            result.firstError = message;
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
                fail("Record not found or changed by another user");
            } else {
                // A statement that hit several rows rolls back this call's own transaction at once
                // and ends the loop; inside the caller's transaction it only counts as an error.
                if (transactionOpen) {
                    transactionOpen = false;
                    rolledBack = true;
                    connection.rollback();
                }
                fail("Update affected more than 1 record.");
            }
        } catch (const Error& e) {
            fail(e.what());
        }
        // With maxErrors 0 the first failure (errorCount 1) ends the loop; with maxErrors -1 every
        // change is tried.
        if (rolledBack || (maxErrors >= 0 && result.errorCount > maxErrors)) {
            break;
        }
    }

    if (transactionOpen) {
        // Too many errors undo the whole transaction, so no change stays written.
        if (maxErrors >= 0 && result.errorCount > maxErrors) {
            rolledBack = true;
            connection.rollback();
        } else {
            try {
                connection.commit();
            } catch (...) {
                // The rollback is tried only while the connection still reports a transaction;
                // afterwards the commit's own exception is rethrown.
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
    // After a rollback none of the changes stays written, so none is reported as applied.
    if (rolledBack) {
        result.applied.clear();
    }
    return result;
}

}  // namespace plusitem::db
