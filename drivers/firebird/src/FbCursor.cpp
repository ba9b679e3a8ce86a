#include "FbCursor.h"

#include "ColumnReader.h"
#include "ErrorMapping.h"

namespace plusitem::firebird {

FbCursor::FbCursor(std::shared_ptr<PreparedStatement> statement,
                   std::shared_ptr<Transaction> transaction, bool ownsTransaction)
    : statement_(std::move(statement)),
      transaction_(std::move(transaction)),
      ownsTransaction_(ownsTransaction) {
    statement_->openCursor = this;
}

FbCursor::~FbCursor() {
    close();
}

bool FbCursor::fetch(std::vector<db::Value>& row) {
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
    ErrorMapping::check(api, status);
    const ColumnReader reader(api, session.db(), transaction_->handle(), session.trimChar());
    Sqlda& output = statement_->output();
    row.clear();
    row.reserve(output.count());
    for (int i = 0; i < output.count(); ++i) {
        row.push_back(reader.read(output[i]));
    }
    return true;
}

void FbCursor::close() noexcept {
    if (!open_) {
        return;
    }
    open_ = false;
    statement_->openCursor = nullptr;
    Session& session = statement_->session();
    if (statement_->alive()) {
        ISC_STATUS_ARRAY status;
        session.api().isc_dsql_free_statement(status, statement_->handle(), DSQL_close);
    }
    if (ownsTransaction_ && transaction_->active()) {
        // The transaction only read; should its commit fail, a roll-back ends it just as well.
        try {
            transaction_->commit();
        } catch (...) {
            transaction_->rollbackQuietly();
        }
    }
}

}  // namespace plusitem::firebird
