#include "plusitem/db/PackedRow.h"

#include <cstdint>
#include <cstring>

namespace plusitem::db {

namespace {

enum Tag : unsigned char { Null, Text, Real, Integer, False, True };

void putVarint(std::vector<unsigned char>& out, std::size_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<unsigned char>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<unsigned char>(n));
}

std::size_t getVarint(const unsigned char*& p) {
    std::size_t n = 0;
    int shift = 0;
    while (*p & 0x80) {
        n |= std::size_t(*p++ & 0x7F) << shift;
        shift += 7;
    }
    n |= std::size_t(*p++) << shift;
    return n;
}

template <typename T>
void putRaw(std::vector<unsigned char>& out, const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

template <typename T>
T getRaw(const unsigned char*& p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

// Moves p past one value.
void skip(const unsigned char*& p) {
    switch (*p++) {
        case Text:
            p += getVarint(p);
            break;
        case Real:
            p += sizeof(double);
            break;
        case Integer:
            p += sizeof(std::int64_t) + 1;
            break;
        default:
            break;
    }
}

Value read(const unsigned char*& p) {
    switch (*p++) {
        case Text: {
            const std::size_t n = getVarint(p);
            std::string bytes(reinterpret_cast<const char*>(p), n);
            p += n;
            return Value::text(std::move(bytes));
        }
        case Real:
            return Value::real(getRaw<double>(p));
        case Integer: {
            const auto raw = getRaw<std::int64_t>(p);
            const auto scale = static_cast<signed char>(*p++);
            return Value::integer(raw, scale);
        }
        case False:
            return Value::boolean(false);
        case True:
            return Value::boolean(true);
        default:
            return Value();
    }
}

}  // namespace

PackedRow PackedRow::pack(const std::vector<Value>& values) {
    std::vector<unsigned char> body;
    for (const Value& v : values) {
        if (v.isText()) {
            body.push_back(Text);
            putVarint(body, v.bytes().size());
            body.insert(body.end(), v.bytes().begin(), v.bytes().end());
        } else if (v.isReal()) {
            body.push_back(Real);
            putRaw(body, v.realValue());
        } else if (v.isInteger()) {
            body.push_back(Integer);
            putRaw(body, v.integerValue().raw);
            body.push_back(
                static_cast<unsigned char>(static_cast<signed char>(v.integerValue().scale)));
        } else if (v.isBoolean()) {
            body.push_back(v.booleanValue() ? True : False);
        } else {
            body.push_back(Null);
        }
    }
    std::vector<unsigned char> prefix;
    putVarint(prefix, body.size());
    PackedRow row;
    row.data_.reset(new unsigned char[prefix.size() + body.size()]);
    std::memcpy(row.data_.get(), prefix.data(), prefix.size());
    if (!body.empty()) {
        std::memcpy(row.data_.get() + prefix.size(), body.data(), body.size());
    }
    return row;
}

std::size_t PackedRow::byteSize() const {
    if (!data_) {
        return 0;
    }
    const unsigned char* p = data_.get();
    const std::size_t n = getVarint(p);
    return static_cast<std::size_t>(p - data_.get()) + n;
}

PackedRow::PackedRow(const PackedRow& other) {
    if (other.data_) {
        const std::size_t n = other.byteSize();
        data_.reset(new unsigned char[n]);
        std::memcpy(data_.get(), other.data_.get(), n);
    }
}

PackedRow& PackedRow::operator=(const PackedRow& other) {
    if (this != &other) {
        PackedRow copy(other);
        data_ = std::move(copy.data_);
    }
    return *this;
}

const unsigned char* PackedRow::payload() const {
    const unsigned char* p = data_.get();
    getVarint(p);
    return p;
}

Value PackedRow::get(std::size_t column) const {
    if (!data_) {
        return Value();
    }
    const unsigned char* p = payload();
    const unsigned char* end = data_.get() + byteSize();
    for (std::size_t i = 0; i < column && p < end; ++i) {
        skip(p);
    }
    return p < end ? read(p) : Value();
}

std::vector<Value> PackedRow::unpack() const {
    std::vector<Value> values;
    if (!data_) {
        return values;
    }
    const unsigned char* p = payload();
    const unsigned char* end = data_.get() + byteSize();
    while (p < end) {
        values.push_back(read(p));
    }
    return values;
}

bool operator==(const PackedRow& a, const PackedRow& b) {
    const std::size_t n = a.byteSize();
    return n == b.byteSize() && (n == 0 || std::memcmp(a.data_.get(), b.data_.get(), n) == 0);
}

}  // namespace plusitem::db
