#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace plusitem::db {

// The type of a result column, as a driver describes it.
enum class DataType {
    Text,       // VARCHAR
    FixedText,  // CHAR
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Date,       // carried as text "YYYY-MM-DD"
    Time,       // carried as text "HH:MM:SS.ffff"
    Timestamp,  // carried as text "YYYY-MM-DD HH:MM:SS.ffff"
    Boolean,
    TextBlob,
    BinaryBlob,
};

struct ColumnInfo {
    std::string name;
    DataType type = DataType::Text;
    int size = 0;   // in bytes; for text, what the column can hold in the connection character set
    int scale = 0;  // integer types: the value is raw * 10^scale (scale <= 0)
    bool nullable = true;
};

// An exact integer with a decimal scale: NUMERIC(18,2) 12.34 is {1234, -2}.
struct ScaledInt {
    std::int64_t raw = 0;
    int scale = 0;
    friend bool operator==(const ScaledInt&, const ScaledInt&) = default;
};

// One column value. Texts and blobs are bytes, in the connection character set (code page 950
// here), never re-encoded; dates and times travel as text.
class Value {
  public:
    Value() = default;  // NULL
    static Value text(std::string bytes) { return Value(Storage(std::move(bytes))); }
    static Value integer(std::int64_t raw, int scale = 0) {
        return Value(Storage(ScaledInt{raw, scale}));
    }
    static Value real(double d) { return Value(Storage(d)); }
    static Value boolean(bool b) { return Value(Storage(b)); }

    // Makes this the text of the given bytes, reusing the room of a text held already (a
    // cursor refilling its row keeps its allocations).
    void assignText(const char* data, std::size_t size) {
        if (auto* s = std::get_if<std::string>(&v_)) {
            s->assign(data, size);
        } else {
            v_.emplace<std::string>(data, size);
        }
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isInteger() const { return std::holds_alternative<ScaledInt>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isBoolean() const { return std::holds_alternative<bool>(v_); }

    const std::string& bytes() const { return std::get<std::string>(v_); }
    ScaledInt integerValue() const { return std::get<ScaledInt>(v_); }
    double realValue() const { return std::get<double>(v_); }
    bool booleanValue() const { return std::get<bool>(v_); }

    friend bool operator==(const Value&, const Value&) = default;

  private:
    using Storage = std::variant<std::monostate, std::string, ScaledInt, double, bool>;
    explicit Value(Storage s) : v_(std::move(s)) {}
    Storage v_;
};

}  // namespace plusitem::db
