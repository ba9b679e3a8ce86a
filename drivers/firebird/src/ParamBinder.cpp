/*
 * Fills each XSQLVAR of the input descriptor from a copy of the described parameter, then points
 * its type, length, data and null indicator at storage in that parameter's Slot in slots_. bind
 * checks the parameter count first, so a mismatch throws before anything is written. bindOne picks
 * the type to send from the kind of value, not from the parameter, and leaves the conversion to
 * the parameter's type to the server. Only blob parameters make a server call, writing a new blob
 * in the binder's transaction.
 */
#include "ParamBinder.h"

#include <cstring>

#include "Blob.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

void ParamBinder::bind(Sqlda& input, const std::vector<XSQLVAR>& described,
                       const std::vector<db::Value>& params) {
    if (params.size() != described.size()) {
        throw db::DriverError(db::driver_code::InvalidParameter,
                              "The statement takes " + std::to_string(described.size()) +
                                  " parameters, " + std::to_string(params.size()) + " given");
    }
    // Each sqldata and sqlind pointer points into these slots, so a second bind replaces the
    // storage that the first bind pointed to.
    slots_.assign(params.size(), Slot{});  // sized once: the slots never move afterwards
    for (std::size_t i = 0; i < params.size(); ++i) {
        bindOne(input[int(i)], described[i], params[i], slots_[i]);
    }
}

void ParamBinder::bindOne(XSQLVAR& var, const XSQLVAR& described, const db::Value& value,
                          Slot& slot) {
    // Copying the description keeps its name, sub-type and scale; sqlind is set for every value,
    // null or not.
    var = described;
    var.sqlind = &slot.indicator;
    // Masking with ~1 clears the nullable flag and leaves the bare SQL type.
    const int describedType = described.sqltype & ~1;
    if (value.isNull()) {
        // The described type with the null flag; the data area is never read.
        slot.indicator = -1;
        // The zeroed area holds sqllen plus sizeof(short) bytes, so sqldata points to valid memory
        // for the described type.
        slot.bytes.assign(static_cast<unsigned short>(described.sqllen) + sizeof(short), '\0');
        // The described type is kept with the nullable flag set, so a null is accepted for any
        // parameter type.
        var.sqltype = static_cast<ISC_SHORT>(describedType | 1);
        var.sqldata = slot.bytes.data();
        return;
    }
    if (describedType == SQL_BLOB) {
        if (!value.isText()) {
            throw db::DriverError(db::driver_code::InvalidParameter,
                                  "Only text can be written to a blob parameter");
        }
        // The blob is created and filled in the binder's transaction before the execute, and only
        // its id goes into the parameter.
        const ISC_QUAD id = Blob::write(api_, db_, tr_, value.bytes());
        std::memcpy(slot.fixed, &id, sizeof id);
        var.sqltype = SQL_BLOB | 1;
        var.sqllen = sizeof id;
        var.sqldata = slot.fixed;
        return;
    }
    // Only integers carry a scale, so every other type is reset to 0 here.
    var.sqlscale = 0;
    var.sqldata = slot.fixed;
    if (value.isText()) {
        // 32767 is the largest value an ISC_SHORT sqllen can hold.
        if (value.bytes().size() > 32767) {
            throw db::DriverError(db::driver_code::InvalidParameter,
                                  "A text parameter is longer than 32767 bytes");
        }
        slot.bytes = value.bytes();
        var.sqltype = SQL_TEXT | 1;
        var.sqllen = static_cast<ISC_SHORT>(slot.bytes.size());
        var.sqldata = slot.bytes.data();
        // Text keeps the character set of a text parameter, so its bytes arrive unchanged;
        // for any other parameter it is plain bytes for the server to convert.
        if (describedType != SQL_TEXT && describedType != SQL_VARYING) {
            var.sqlsubtype = 0;
        }
    } else if (value.isInteger()) {
        const db::ScaledInt number = value.integerValue();
        std::memcpy(slot.fixed, &number.raw, sizeof number.raw);
        var.sqltype = SQL_INT64 | 1;
        var.sqllen = sizeof(ISC_INT64);
        // The scale goes with the value, so raw 12345 with scale -2 reaches the server as 123.45.
        var.sqlscale = static_cast<ISC_SHORT>(number.scale);
        var.sqlsubtype = 0;
    } else if (value.isReal()) {
        const double number = value.realValue();
        std::memcpy(slot.fixed, &number, sizeof number);
        var.sqltype = SQL_DOUBLE | 1;
        var.sqllen = sizeof(double);
        var.sqlsubtype = 0;
    } else {
        // Any value that is not null, text, integer or real is taken as a boolean and sent as one
        // byte, 1 or 0.
        slot.fixed[0] = value.booleanValue() ? 1 : 0;
        var.sqltype = SQL_BOOLEAN | 1;
        var.sqllen = 1;
        var.sqlsubtype = 0;
    }
}

}  // namespace plusitem::firebird
