/*
 * Reads the rows of one open select with isc_dsql_fetch into a vector the caller owns, and closes
 * the server cursor when the rows run out or the object is destroyed. The constructor registers
 * the cursor as the statement's openCursor, and FbStatement uses that link to close it before
 * running the statement again. What ending a cursor does to its transaction depends on Ending: a
 * Commit cursor commits its short transaction on close, and a Kept cursor asks the session to
 * check the kept read transaction after a failed fetch.
 */
#include "FbCursor.h"

#include "ColumnReader.h"
#include "ErrorMapping.h"

namespace plusitem::firebird {

FbCursor::FbCursor(std::shared_ptr<PreparedStatement> statement,
                   std::shared_ptr<Transaction> transaction, Ending ending)
    : statement_(std::move(statement)), transaction_(std::move(transaction)), ending_(ending) {
    statement_->openCursor = this;
}

FbCursor::~FbCursor() {
    close();
}

bool FbCursor::fetch(std::vector<db::Value>& row) {
    Session& watched = statement_->session();
    // Only a cursor holding its own write transaction waits for row locks with the session's lock
    // wait; every other cursor passes 0.
    return watched.watch().run(ending_ == Ending::Commit ? watched.lockWait() : 0, [&]() -> bool {
        if (!open_) {
            return false;
        }
        Session& session = statement_->session();
        const ClientApi& api = session.api();
        ISC_STATUS_ARRAY status;
        const ISC_STATUS rc = api.isc_dsql_fetch(status, statement_->handle(), SQLDA_VERSION1,
                                                 statement_->output().get());
        if (rc == 100) {  // no more rows
            close();
            return false;
        }
        if (ErrorMapping::failed(status)) {
            const db::DriverError error = ErrorMapping::toError(api, status, Phase::Work);
            // A failed fetch may mean the kept read transaction has died, so the check drops it
            // before the error is thrown, and the next read starts a fresh one.
            if (ending_ == Ending::Kept) {
                session.checkReadTransaction();
            }
            throw error;
        }
        const ColumnReader reader(api, session.db(), transaction_->handle(), session.trimChar());
        Sqlda& output = statement_->output();
        // Values are overwritten in place: a text keeps its room from the row before.
        row.resize(static_cast<std::size_t>(output.count()));
        for (int i = 0; i < output.count(); ++i) {
            reader.readInto(output[i], row[static_cast<std::size_t>(i)]);
        }
        return true;
    });
}

void FbCursor::close() noexcept {
    if (!open_) {
        return;
    }
    // Both flags are cleared first, so a second call (from the destructor, or from
    // FbStatement::closeCursor) returns at once and the statement forgets this cursor.
    open_ = false;
    statement_->openCursor = nullptr;
    Session& session = statement_->session();
    // A handle that belonged to an attachment which has since gone is not freed.
    if (statement_->alive()) {
        ISC_STATUS_ARRAY status;
        session.api().isc_dsql_free_statement(status, statement_->handle(), DSQL_close);
    }
    if (ending_ == Ending::Commit && transaction_->active()) {
        // The transaction only read; should its commit fail, a roll-back ends it just as well.
        try {
            transaction_->commit();
        } catch (...) {
            transaction_->rollbackQuietly();
        }
    }
}

}  // namespace plusitem::firebird
