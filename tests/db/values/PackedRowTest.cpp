// The compact row the record set keeps: every kind of value comes back exactly as packed, at
// every length where the text encoding changes.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "plusitem/db/PackedRow.h"
#include "plusitem/db/RowBlock.h"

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

// Doubles come back bit for bit, whether kept as a whole number over a power of ten or as eight
// bytes: signs of zero, the largest and smallest, near misses, and what is no number at all.
TEST(PackedRow, EveryDoubleComesBackBitForBit) {
    const double cases[] = {0.0,
                            -0.0,
                            12.5,
                            99.9,
                            0.1,
                            -0.1,
                            1e-5,
                            1.0 / 3,
                            0.1 + 0.2,
                            12345.6789,
                            -99999.9999,
                            99999.99995,
                            100000.0,
                            214748.3647,
                            4294967296.0,
                            5e-324,
                            1e300,
                            -1e-300,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (const double d : cases) {
        const PackedRow row = PackedRow::pack({Value::text("x"), Value::real(d), Value()});
        const std::vector<Value> back = row.unpack();
        ASSERT_EQ(back.size(), 3u);
        ASSERT_TRUE(back[1].isReal()) << d;
        const double got = back[1].realValue();
        EXPECT_EQ(std::memcmp(&got, &d, sizeof d), 0) << d << " came back as " << got;
        EXPECT_EQ(back[2], Value()) << d;
        EXPECT_EQ(row.get(2), Value()) << d;
    }
}

// Rows packed as a load packs them, across the pieces it fills on the way, with rows of
// odd sizes and one larger than a piece: each row borrowed from the pieces holds the same values
// as a row packed on its own, and a copy owns its bytes.
TEST(PackedRow, RowsOfALoadBorrowTheirBytesFromItsPieces) {
    std::vector<std::vector<Value>> loaded;
    for (int i = 0; i < 20000; ++i) {
        loaded.push_back({Value::text(std::string(i % 7, 'a' + i % 26)), Value::real(i / 10.0),
                          i % 5 == 0 ? Value() : Value::integer(i, -2)});
    }
    loaded.insert(loaded.begin() + 777, {Value::text(std::string(300000, '\xA4'))});
    plusitem::db::RowBlockBuilder builder;
    for (const auto& values : loaded) {
        builder.add(values);
    }
    std::vector<PackedRow> rows;
    plusitem::db::RowStorage storage = builder.finish(rows);
    ASSERT_EQ(rows.size(), loaded.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].unpack(), loaded[i]) << i;
        ASSERT_EQ(rows[i], PackedRow::pack(loaded[i])) << i;
    }
    PackedRow copy = rows[3];
    PackedRow moved = std::move(rows[4]);
    rows.clear();
    storage.clear();
    EXPECT_EQ(copy.unpack(), loaded[3]);
    (void)moved;  // a moved borrowed row frees nothing of the pieces

    std::vector<PackedRow> none;
    EXPECT_TRUE(plusitem::db::RowBlockBuilder().finish(none).empty());
    EXPECT_TRUE(none.empty());
}
