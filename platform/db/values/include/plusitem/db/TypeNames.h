#pragma once

#include <string>

#include "plusitem/db/FieldDef.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

// The short, stable type names that binding errors show ("Type mismatch for field '%s',
// expecting: %s actual: %s"): one per field type and one per column type, all listed here.
class TypeNames {
  public:
    static std::string field(FieldType type);
    static std::string column(const ColumnInfo& column);
};

}  // namespace plusitem::db
