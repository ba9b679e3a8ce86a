/*
 * Runs a prepared statement and binds its parameters anew for each run. execute is for statements
 * run for their effect and returns the rows they wrote; open returns an FbCursor for a select.
 * Both methods first close any earlier cursor, because one statement handle holds one cursor at a
 * time. They then pick a transaction: the session's current explicit one, else a short ReadWrite
 * one started here, else (for plain selects only) the connection's kept read transaction.
 */
#include "FbStatement.h"

#include "ErrorMapping.h"
#include "FbCursor.h"
#include "ParamBinder.h"

namespace plusitem::firebird {

void FbStatement::closeCursor() {
    if (statement_->openCursor != nullptr) {
        statement_->openCursor->close();
    }
}

void FbStatement::run(Transaction& transaction, const std::vector<db::Value>& params) {
    Session& session = statement_->session();
    const ClientApi& api = session.api();
    // Bound data and blob ids live in the binder, so it must stay in scope until isc_dsql_execute
    // has returned.
    ParamBinder binder(api, session.db(), transaction.handle());
    binder.bind(statement_->input(), statement_->parameters(), params);
    // A statement without parameters is executed with a null input descriptor.
    XSQLDA* input = statement_->parameters().empty() ? nullptr : statement_->input().get();
    ISC_STATUS_ARRAY status;
    api.isc_dsql_execute(status, transaction.handle(), statement_->handle(), SQLDA_VERSION1, input);
    ErrorMapping::check(api, status);
}

std::int64_t FbStatement::execute(const std::vector<db::Value>& params) {
    Session& watched = statement_->session();
    // execute may write, so it waits for locks for up to the session's lock wait.
    return watched.watch().run(watched.lockWait(), [&]() -> std::int64_t {
        closeCursor();
        Session& session = statement_->session();
        std::shared_ptr<Transaction> transaction = session.current();
        std::shared_ptr<Transaction> own;
        if (!transaction) {
            own = session.startTransaction(session.isolation(), Access::ReadWrite);
            transaction = own;
        }
        run(*transaction, params);
        std::int64_t rows = 0;
        if (statement_->returnsRows()) {
            // Run for its effects only: the cursor it opened is closed again at once.
            ISC_STATUS_ARRAY status;
            session.api().isc_dsql_free_statement(status, statement_->handle(), DSQL_close);
            ErrorMapping::check(session.api(), status);
        } else {
            // Counted from the statement's own info after the execute, so triggers' rows are left
            // out.
            rows = statement_->rowsAffected();
        }
        if (own) {
            own->commit();  // autocommit; on any failure above the own transaction rolls back
        }
        return rows;
    });
}

std::unique_ptr<db::DriverCursor> FbStatement::open(const std::vector<db::Value>& params) {
    Session& watched = statement_->session();
    // Only a locking select (FOR UPDATE WITH LOCK) waits for locks; other selects use 0.
    return watched.watch().run(
        statement_->type() == isc_info_sql_stmt_select_for_upd ? watched.lockWait() : 0,
        [&]() -> std::unique_ptr<db::DriverCursor> {
            closeCursor();
            if (!statement_->returnsRows()) {
                // The check comes before any transaction is touched, so a wrong call starts
                // nothing.
                throw db::DriverError(db::driver_code::None, "The statement returns no rows");
            }
            Session& session = statement_->session();
            std::shared_ptr<Transaction> transaction = session.current();
            if (transaction) {
                run(*transaction, params);
                // The explicit transaction belongs to the caller, so the cursor leaves it open
                // when it closes.
                return std::make_unique<FbCursor>(statement_, std::move(transaction), Ending::None);
            }
            if (statement_->type() == isc_info_sql_stmt_select_for_upd) {
                // A select that locks its rows (FOR UPDATE WITH LOCK) needs the right to write: a
                // short transaction of its own, committed when its rows end.
                transaction = session.startTransaction(session.isolation(), Access::ReadWrite);
                run(*transaction, params);
                return std::make_unique<FbCursor>(statement_, std::move(transaction),
                                                  Ending::Commit);
            }
            // A plain select outside an explicit transaction reads in the connection's kept
            // read-only transaction, which is reused across statements.
            transaction = session.readTransaction();
            try {
                run(*transaction, params);
            } catch (...) {
                // The failure may have killed the read transaction; the check drops it before the
                // error goes up, so the next read starts a fresh one.
                session.checkReadTransaction();
                throw;
            }
            return std::make_unique<FbCursor>(statement_, std::move(transaction), Ending::Kept);
        });
}

}  // namespace plusitem::firebird
