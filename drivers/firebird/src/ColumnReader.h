#pragma once

#include <ibase.h>

#include "ClientApi.h"
#include "plusitem/db/Value.h"

namespace plusitem::firebird {

// Describes result columns and turns fetched column data into values. Text comes through as
// the bytes the server sent, never re-encoded.
class ColumnReader {
  public:
    ColumnReader(const ClientApi& api, isc_db_handle* db, isc_tr_handle* tr, bool trimChar)
        : api_(api), db_(db), tr_(tr), trimChar_(trimChar) {}

    // Fails for types the driver does not read (arrays).
    static db::ColumnInfo describe(const XSQLVAR& var);
    db::Value read(const XSQLVAR& var) const;
    // The same value written into value, reusing its text's room.
    void readInto(const XSQLVAR& var, db::Value& value) const;

  private:
    // A CHAR value's length without the engine's padding (or any trailing blank, with Trim Char).
    std::size_t fixedTextLength(const XSQLVAR& var) const;

    const ClientApi& api_;
    isc_db_handle* db_;
    isc_tr_handle* tr_;
    bool trimChar_;
};

}  // namespace plusitem::firebird
