// The compact row the record set keeps: every kind of value comes back exactly as packed, at
// every length where the text encoding changes.

#include <gtest/gtest.h>

#include "plusitem/db/PackedRow.h"

using plusitem::db::PackedRow;
using plusitem::db::Value;

TEST(PackedRow, EveryValueComesBackAsPacked) {
    const std::vector<Value> values = {
        Value(),
        Value::text(""),
        Value::text(std::string(30, 'a')),
        Value::text(std::string(31, 'b')),
        Value::text(std::string(200, '\xA4')),
        Value::text(std::string("\0x\0", 3)),
        Value::real(-0.25),
        Value::real(1e300),
        Value::integer(-1234, -2),
        Value::integer(INT64_MAX),
        Value::boolean(true),
        Value::boolean(false),
        Value(),
    };
    const PackedRow row = PackedRow::pack(values);
    EXPECT_EQ(row.unpack(), values);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(row.get(i), values[i]) << i;
    }
    EXPECT_EQ(row.get(values.size()), Value());  // past the last: no value

    const PackedRow copy = row;
    EXPECT_EQ(copy, row);
    auto changed = values;
    changed[1] = Value();  // the empty text and no value differ
    EXPECT_FALSE(PackedRow::pack(changed) == row);
    EXPECT_TRUE(PackedRow().unpack().empty());
}
