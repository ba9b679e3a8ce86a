#include "PreparedStatement.h"

#include <algorithm>

#include "ColumnReader.h"
#include "ErrorMapping.h"

namespace plusitem::firebird {

namespace {

// Little-endian integer of an info buffer, as isc_vax_integer reads it.
std::int64_t infoInt(const char* p, int length) {
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i) {
        value |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    if (length > 0 && length < 8 && (value >> (8 * length - 1)) != 0) {
        value |= ~std::uint64_t(0) << (8 * length);  // sign-extend
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace

PreparedStatement::PreparedStatement(std::shared_ptr<Session> session, const std::string& sql)
    : session_(std::move(session)), attachment_(session_->attachment()) {
    const ClientApi& api = session_->api();
    ISC_STATUS_ARRAY status;
    api.isc_dsql_allocate_statement(status, session_->db(), &handle_);
    ErrorMapping::check(api, status);
    try {
        // Preparing reads metadata, which needs a transaction: the open one, or the kept read
        // transaction.
        std::shared_ptr<Transaction> transaction = session_->current();
        if (!transaction) {
            transaction = session_->readTransaction();
        }
        const auto dialect = static_cast<unsigned short>(session_->dialect());
        api.isc_dsql_prepare(status, transaction->handle(), &handle_, 0, sql.c_str(), dialect,
                             output_.get());
        ErrorMapping::check(api, status);
        if (!output_.holdsAll()) {
            output_.reserve(output_.count());
            api.isc_dsql_describe(status, &handle_, SQLDA_VERSION1, output_.get());
            ErrorMapping::check(api, status);
        }
        api.isc_dsql_describe_bind(status, &handle_, SQLDA_VERSION1, input_.get());
        ErrorMapping::check(api, status);
        if (!input_.holdsAll()) {
            input_.reserve(input_.count());
            api.isc_dsql_describe_bind(status, &handle_, SQLDA_VERSION1, input_.get());
            ErrorMapping::check(api, status);
        }
        type_ = infoType();
        parameters_.assign(input_.get()->sqlvar, input_.get()->sqlvar + input_.count());
        output_.allocateBuffers();
        for (int i = 0; i < output_.count(); ++i) {
            columns_.push_back(ColumnReader::describe(output_[i]));
        }
    } catch (...) {
        free();
        if (!session_->current()) {
            session_->checkReadTransaction();
        }
        throw;
    }
}

PreparedStatement::~PreparedStatement() {
    free();
}

void PreparedStatement::free() noexcept {
    // A handle of an attachment that has gone went with it.
    if (alive()) {
        ISC_STATUS_ARRAY status;
        session_->api().isc_dsql_free_statement(status, &handle_, DSQL_drop);
    }
    handle_ = 0;
}

bool PreparedStatement::returnsRows() const {
    return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

int PreparedStatement::infoType() {
    const char items[] = {isc_info_sql_stmt_type};
    char buffer[16];
    ISC_STATUS_ARRAY status;
    session_->api().isc_dsql_sql_info(status, &handle_, sizeof items, items, sizeof buffer, buffer);
    ErrorMapping::check(session_->api(), status);
    if (buffer[0] != isc_info_sql_stmt_type) {
        return 0;
    }
    const int length = static_cast<int>(infoInt(buffer + 1, 2));
    return static_cast<int>(infoInt(buffer + 3, length));
}

std::int64_t PreparedStatement::rowsAffected() {
    if (type_ != isc_info_sql_stmt_insert && type_ != isc_info_sql_stmt_update &&
        type_ != isc_info_sql_stmt_delete) {
        return 0;  // no rows of its own: DDL, procedures, selects
    }
    const char items[] = {isc_info_sql_records};
    char buffer[64];
    ISC_STATUS_ARRAY status;
    session_->api().isc_dsql_sql_info(status, &handle_, sizeof items, items, sizeof buffer, buffer);
    ErrorMapping::check(session_->api(), status);
    if (buffer[0] != isc_info_sql_records) {
        return 0;
    }
    // isc_info_sql_records, total length, then items of tag, 2-byte length, value. The rows
    // written are the insert, update and delete counts together: UPDATE OR INSERT and MERGE
    // count as inserts but may update. The select count (rows read) never belongs to them, and
    // what triggers do is not counted here at all.
    std::int64_t rows = 0;
    const char* p = buffer + 3;
    const char* end = buffer + std::min<std::int64_t>(3 + infoInt(buffer + 1, 2), sizeof buffer);
    while (p + 3 <= end && *p != isc_info_end) {
        const int tag = static_cast<unsigned char>(*p);
        const int length = static_cast<int>(infoInt(p + 1, 2));
        if (tag == isc_info_req_insert_count || tag == isc_info_req_update_count ||
            tag == isc_info_req_delete_count) {
            rows += infoInt(p + 3, length);
        }
        p += 3 + length;
    }
    return rows;
}

}  // namespace plusitem::firebird
