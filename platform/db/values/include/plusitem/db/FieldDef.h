#pragma once

#include <string>

namespace plusitem::db {

enum class FieldKind {
    Data,        // bound to a column of the rows
    Calculated,  // computed by the record set's calculate-fields handler, never stored
};

enum class FieldType {
    String,  // text in code page 950; size counts bytes
    Float,   // double
};

// The stored description of one field of a record set.
struct FieldDef {
    std::string name;  // the column it binds to (data fields)
    FieldKind kind = FieldKind::Data;
    FieldType type = FieldType::String;
    int size = 0;  // bytes, text fields only
    bool required = false;
    std::string displayLabel;  // empty: the name is shown
    int displayWidth = 0;      // characters
};

}  // namespace plusitem::db
