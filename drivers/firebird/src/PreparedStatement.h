#pragma once

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Session.h"
#include "Sqlda.h"
#include "plusitem/db/Value.h"

namespace plusitem::firebird {

class FbCursor;

// A prepared statement handle with its parameter and column descriptions, shared by the
// statement object and the cursor reading its rows.
class PreparedStatement {
  public:
    PreparedStatement(std::shared_ptr<Session> session, const std::string& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    Session& session() { return *session_; }
    // False once the attachment the statement was prepared on has gone.
    bool alive() const {
        return handle_ != 0 && session_->attached() && session_->attachment() == attachment_;
    }
    isc_stmt_handle* handle() { return &handle_; }
    // The statement kind (isc_info_sql_stmt_select, _insert, ...).
    int type() const { return type_; }
    bool returnsRows() const;
    const std::vector<XSQLVAR>& parameters() const { return parameters_; }
    Sqlda& input() { return input_; }
    Sqlda& output() { return output_; }
    const std::vector<db::ColumnInfo>& columns() const { return columns_; }

    // After an execute: the rows the statement itself inserted, updated or deleted.
    std::int64_t rowsAffected();

    // The one cursor open on the statement, closed before the statement runs again.
    FbCursor* openCursor = nullptr;

  private:
    int infoType();
    void free() noexcept;

    std::shared_ptr<Session> session_;
    unsigned attachment_;
    isc_stmt_handle handle_ = 0;
    int type_ = 0;
    Sqlda input_;
    Sqlda output_;
    std::vector<XSQLVAR> parameters_;
    std::vector<db::ColumnInfo> columns_;
};

}  // namespace plusitem::firebird
