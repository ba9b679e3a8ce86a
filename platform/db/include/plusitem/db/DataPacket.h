#pragma once

#include <vector>

#include "plusitem/db/PackedRow.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

// Every row of a query with its column descriptions, as a provider hands them to a record set
// in one request.
struct DataPacket {
    std::vector<ColumnInfo> columns;
    std::vector<PackedRow> rows;
};

}  // namespace plusitem::db
