/*
 * Turns fuzzer bytes into a column layout and rows, kept in one file-scope result, and serves them
 * through a minimal driver. getSQLDriverINTERBASE hands out a RowDriver, whose connections prepare
 * statements whose cursors fetch the stored rows in order. plusitemRowsDecode must run before the
 * query opens, because cursors read the shared result only as they fetch. The connection calls do
 * nothing, and execute always reports one row.
 */
#include "RowDriver.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>

#include "plusitem/db/Driver.h"

using namespace plusitem::db;

namespace {

// Overwritten by each decode, so the pointer it returned earlier shows the new contents.
FuzzResult result;  // the answer of the next query

Value valueOf(FuzzedDataProvider& in, const ColumnInfo& column) {
    // A nullable column first spends one bool on nullness; only then does the type decide how the
    // input is read.
    if (column.nullable && in.ConsumeBool()) {
        return Value();
    }
    switch (column.type) {
        case DataType::SmallInt:
        case DataType::Integer:
        case DataType::BigInt:
            // All three integer widths take a full 64-bit value with the column's scale.
            return Value::integer(in.ConsumeIntegral<std::int64_t>(), column.scale);
        case DataType::Float:
        case DataType::Double: {
            // Every bit pattern, NaNs and infinities included.
            const auto bits = in.ConsumeIntegral<std::uint64_t>();
            double d;
            static_assert(sizeof d == sizeof bits);
            // Copying the bits, not converting, keeps NaN payloads and the sign of zero.
            __builtin_memcpy(&d, &bits, sizeof d);
            return Value::real(d);
        }
        case DataType::Boolean:
            return Value::boolean(in.ConsumeBool());
        default:
            // Every other type, blobs included, becomes text of up to the column size; a size of 0
            // allows up to 300.
            return Value::text(in.ConsumeRandomLengthString(column.size > 0 ? column.size : 300));
    }
}

class RowCursor : public DriverCursor {
  public:
    const std::vector<ColumnInfo>& columns() const override { return result.columns; }
    bool fetch(std::vector<Value>& row) override {
        // Each cursor starts at 0, so every opened query replays all rows.
        if (next_ >= result.rows.size()) {
            return false;
        }
        row = result.rows[next_++];
        return true;
    }

  private:
    std::size_t next_ = 0;
};

class RowStatement : public DriverStatement {
  public:
    std::int64_t execute(const std::vector<Value>&) override { return 1; }
    std::unique_ptr<DriverCursor> open(const std::vector<Value>&) override {
        return std::make_unique<RowCursor>();
    }
};

class RowConnection : public DriverConnection {
  public:
    void connect(const std::string&, const std::string&, const std::string&,
                 const DriverOptions&) override {}
    void disconnect() override {}
    void beginTransaction(Isolation) override {}
    void commit() override {}
    void rollback() override {}
    std::unique_ptr<DriverStatement> prepare(const std::string&) override {
        return std::make_unique<RowStatement>();
    }
    std::string identifierQuote() const override { return "\""; }
};

class RowDriver : public Driver {
  public:
    std::unique_ptr<DriverConnection> createConnection() override {
        return std::make_unique<RowConnection>();
    }
};

}  // namespace

extern "C" const FuzzResult* plusitemRowsDecode(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    result = FuzzResult{};
    const int columnCount = in.ConsumeIntegralInRange(1, 12);
    for (int c = 0; c < columnCount; ++c) {
        ColumnInfo column;
        column.name = in.ConsumeRandomLengthString(40);
        column.type = static_cast<DataType>(
            in.ConsumeIntegralInRange<int>(0, static_cast<int>(DataType::BinaryBlob)));
        column.size = in.ConsumeIntegralInRange(0, 40000);
        column.scale = in.ConsumeIntegralInRange(-18, 0);
        column.nullable = in.ConsumeBool();
        result.columns.push_back(std::move(column));
    }
    const int rowCount = in.ConsumeIntegralInRange(0, 64);
    // Stops early once the input runs out, so fewer than rowCount rows may come.
    for (int r = 0; r < rowCount && in.remaining_bytes() > 0; ++r) {
        std::vector<Value> row;
        for (const ColumnInfo& column : result.columns) {
            row.push_back(valueOf(in, column));
        }
        result.rows.push_back(std::move(row));
    }
    return &result;
}

// The entry named in dbxdrivers.ini ignores its arguments and makes a new driver on each call.
extern "C" int getSQLDriverINTERBASE(const char*, const char*, Driver** driver) {
    *driver = new RowDriver;
    return 0;
}
