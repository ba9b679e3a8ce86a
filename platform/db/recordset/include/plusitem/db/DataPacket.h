#pragma once

#include <memory>
#include <vector>

#include "plusitem/db/PackedRow.h"
#include "plusitem/db/RowBlock.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

// Every row of a query with its column descriptions, as a provider hands them to a record set
// in one request.
struct DataPacket {
    std::vector<ColumnInfo> columns;
    // The memory the rows borrow their bytes from (RowBlockBuilder): it goes with them.
    RowStorage storage;
    std::vector<PackedRow> rows;
};

}  // namespace plusitem::db
