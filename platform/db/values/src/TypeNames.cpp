/*
 * Gives the display names of field and column types. Integer columns of any width with a nonzero
 * scale are all named "BCD". A type value outside the listed cases falls out of the switch and is
 * named "Unknown".
 */
#include "plusitem/db/TypeNames.h"

namespace plusitem::db {

std::string TypeNames::field(FieldType type) {
    switch (type) {
        case FieldType::String:
            return "String";
        case FieldType::Float:
            return "Float";
    }
    return "Unknown";
}

std::string TypeNames::column(const ColumnInfo& column) {
    const bool scaled = column.scale != 0;
    switch (column.type) {
        case DataType::Text:
            return "String";
        case DataType::FixedText:
            return "FixedChar";
        case DataType::SmallInt:
            return scaled ? "BCD" : "SmallInt";
        case DataType::Integer:
            return scaled ? "BCD" : "Integer";
        case DataType::BigInt:
            return scaled ? "BCD" : "LargeInt";
        // Float columns are named "Single" and Double columns "Float", which is also the name
        // field() gives FieldType::Float.
        case DataType::Float:
            return "Single";
        case DataType::Double:
            return "Float";
        case DataType::Date:
            return "Date";
        case DataType::Time:
            return "Time";
        case DataType::Timestamp:
            return "TimeStamp";
        case DataType::Boolean:
            return "Boolean";
        case DataType::TextBlob:
            return "Memo";
        case DataType::BinaryBlob:
            return "Blob";
    }
    return "Unknown";
}

}  // namespace plusitem::db
