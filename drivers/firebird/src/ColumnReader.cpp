/*
 * Maps the client's XSQLVAR column descriptors to column info and turns the bytes fetched into
 * each descriptor's buffer into values. Bit 0 of sqltype marks a nullable column, and its null
 * indicator is checked before any data is touched; the rest of sqltype picks the case. readInto
 * handles the two text types in place and hands every other type to read, which builds a fresh
 * value. Blobs are read whole through the attachment and transaction handles the reader holds,
 * while describe is static and needs neither.
 */
#include "ColumnReader.h"

#include <cstring>

#include "Blob.h"
#include "DateTimeText.h"
#include "FixedText.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

using db::DataType;
using db::Value;

namespace {

// memcpy rather than a cast of sqldata, so a buffer not aligned for T is still read correctly;
// sqldata must hold at least sizeof(T) bytes.
template <typename T>
T load(const XSQLVAR& var) {
    T value;
    std::memcpy(&value, var.sqldata, sizeof value);
    return value;
}

}  // namespace

db::ColumnInfo ColumnReader::describe(const XSQLVAR& var) {
    db::ColumnInfo info;
    info.name.assign(var.aliasname, var.aliasname_length);
    info.size = static_cast<unsigned short>(var.sqllen);
    info.scale = var.sqlscale;
    // Nullability is the low bit, so both switches mask it off: SQL_VARYING + 1 (nullable VARCHAR)
    // lands on the same case as SQL_VARYING.
    info.nullable = (var.sqltype & 1) != 0;
    switch (var.sqltype & ~1) {
        case SQL_VARYING:
            info.type = DataType::Text;
            break;
        case SQL_TEXT:
            info.type = DataType::FixedText;
            break;
        case SQL_SHORT:
            info.type = DataType::SmallInt;
            break;
        case SQL_LONG:
            info.type = DataType::Integer;
            break;
        case SQL_INT64:
            info.type = DataType::BigInt;
            break;
        case SQL_FLOAT:
            info.type = DataType::Float;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            info.type = DataType::Double;
            info.scale = 0;  // a dialect 1 NUMERIC kept as a double holds its real value
            break;
        case SQL_TYPE_DATE:
            info.type = DataType::Date;
            break;
        case SQL_TYPE_TIME:
            info.type = DataType::Time;
            break;
        case SQL_TIMESTAMP:
            info.type = DataType::Timestamp;
            break;
        case SQL_BOOLEAN:
            info.type = DataType::Boolean;
            break;
        case SQL_BLOB:
            // Subtype isc_blob_text is text; every other subtype is treated as binary.
            info.type = var.sqlsubtype == isc_blob_text ? DataType::TextBlob : DataType::BinaryBlob;
            info.size = 0;   // read whole, whatever its length
            info.scale = 0;  // the scale field of a text blob holds its character set
            break;
        case SQL_NULL:  // a bare NULL in the select list: always null, described as empty text
            info.type = DataType::Text;
            info.size = 0;
            break;
        default:
            throw db::DriverError(db::driver_code::NotSupported,
                                  "Column " + info.name + " has a type this driver cannot read");
    }
    return info;
}

void ColumnReader::readInto(const XSQLVAR& var, Value& value) const {
    // A negative indicator on a nullable column means null, and sqldata then holds nothing worth
    // reading; non-nullable columns never consult sqlind.
    if ((var.sqltype & 1) != 0 && *var.sqlind < 0) {
        value = Value();
        return;
    }
    switch (var.sqltype & ~1) {
        case SQL_VARYING:
            // A VARCHAR buffer starts with its byte count as a 2-byte unsigned number, then the
            // bytes: "abc" arrives as 3 followed by 'a', 'b', 'c'.
            value.assignText(var.sqldata + sizeof(short), load<unsigned short>(var));
            return;
        case SQL_TEXT:
            // A CHAR buffer is always sqllen bytes long; fixedTextLength decides how many of them
            // to keep.
            value.assignText(var.sqldata, fixedTextLength(var));
            return;
        default:
            value = read(var);
    }
}

std::size_t ColumnReader::fixedTextLength(const XSQLVAR& var) const {
    // For CHAR columns sqlsubtype carries the character set, which declaredLength takes into
    // account.
    const auto length = static_cast<unsigned short>(var.sqllen);
    return trimChar_ ? FixedText::trimmedLength(var.sqldata, length)
                     : FixedText::declaredLength(var.sqldata, length, var.sqlsubtype);
}

Value ColumnReader::read(const XSQLVAR& var) const {
    // The same null check as readInto, since read is also called directly.
    if ((var.sqltype & 1) != 0 && *var.sqlind < 0) {
        return Value();
    }
    switch (var.sqltype & ~1) {
        case SQL_VARYING: {
            const auto length = load<unsigned short>(var);
            return Value::text(std::string(var.sqldata + sizeof(short), length));
        }
        case SQL_TEXT:
            return Value::text(std::string(var.sqldata, fixedTextLength(var)));
        case SQL_SHORT:
            // The raw integer travels with its scale: NUMERIC(9,2) holding 123.45 arrives as 12345
            // with sqlscale -2.
            return Value::integer(load<ISC_SHORT>(var), var.sqlscale);
        case SQL_LONG:
            return Value::integer(load<ISC_LONG>(var), var.sqlscale);
        case SQL_INT64:
            return Value::integer(load<ISC_INT64>(var), var.sqlscale);
        case SQL_FLOAT:
            return Value::real(load<float>(var));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return Value::real(load<double>(var));
        case SQL_TYPE_DATE:
            return Value::text(DateTimeText::date(load<ISC_DATE>(var)));
        case SQL_TYPE_TIME:
            return Value::text(DateTimeText::time(load<ISC_TIME>(var)));
        case SQL_TIMESTAMP:
            return Value::text(DateTimeText::timestamp(load<ISC_TIMESTAMP>(var)));
        case SQL_BOOLEAN:
            return Value::boolean(load<unsigned char>(var) != 0);
        case SQL_BLOB:
            // The column holds only the blob id; the contents are fetched through db_ and tr_.
            return Value::text(Blob::read(api_, db_, tr_, load<ISC_QUAD>(var)));
        case SQL_NULL:
            return Value();
        default:
            return Value();  // describe() refuses every other type
    }
}

}  // namespace plusitem::firebird
