/*
 * Packs a row's values into one heap block and reads them back. The block starts with a varint
 * holding the body length, followed by each value as a tag byte and its bytes. pack measures every
 * value with encodedSize, allocates once and then encodes. get walks the values with skip to reach
 * a column, and unpack reads them all. Copying and comparison work on the whole block as byteSize
 * measures it.
 */
#include "plusitem/db/PackedRow.h"

#include <cstdint>
#include <cstring>

namespace plusitem::db {

namespace {

// A value's first byte: its kind in the top three bits and, for a short text, its length in the
// low five (31: the length follows as a varint); for a truth value, the value.
enum Kind : unsigned char { Null = 0, Text = 1, Real = 2, Integer = 3, Boolean = 4 };
// A text of 31 bytes or more takes the varint form; 30 bytes still fit in the tag.
constexpr unsigned char LongText = 31;

// A 5-byte text gives tag 0x25 (1 << 5 | 5); a true Boolean gives 0x81.
unsigned char tag(Kind kind, unsigned small = 0) {
    return static_cast<unsigned char>((kind << 5) | small);
}
Kind kindOf(unsigned char t) {
    return static_cast<Kind>(t >> 5);
}
unsigned smallOf(unsigned char t) {
    return t & 31u;
}

// Seven bits per byte: 127 needs 1 byte, while 128 and 300 need 2.
std::size_t varintSize(std::size_t n) {
    std::size_t size = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++size;
    }
    return size;
}

// Low seven bits first, the high bit marking that another byte follows: 300 is written as 0xAC
// 0x02.
unsigned char* putVarint(unsigned char* p, std::size_t n) {
    while (n >= 0x80) {
        *p++ = static_cast<unsigned char>(n | 0x80);
        n >>= 7;
    }
    *p++ = static_cast<unsigned char>(n);
    return p;
}

// Reads what putVarint wrote and leaves p after it, stopping at the first byte whose high bit is
// clear.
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

// Must match encode byte for byte. A 3-byte text takes 4 bytes, and a 40-byte text takes 42 (tag,
// one varint byte, text). A real takes 9, an integer 10 (tag, raw, scale byte), and a truth value
// or null 1.
std::size_t encodedSize(const Value& v) {
    if (v.isText()) {
        const std::size_t n = v.bytes().size();
        return 1 + (n < LongText ? 0 : varintSize(n)) + n;
    }
    if (v.isReal()) {
        return 1 + sizeof(double);
    }
    if (v.isInteger()) {
        return 1 + sizeof(std::int64_t) + 1;
    }
    return 1;
}

unsigned char* encode(unsigned char* p, const Value& v) {
    if (v.isText()) {
        const std::string& bytes = v.bytes();
        if (bytes.size() < LongText) {
            *p++ = tag(Text, static_cast<unsigned>(bytes.size()));
        } else {
            *p++ = tag(Text, LongText);
            p = putVarint(p, bytes.size());
        }
        std::memcpy(p, bytes.data(), bytes.size());
        return p + bytes.size();
    }
    if (v.isReal()) {
        *p++ = tag(Real);
        const double d = v.realValue();
        std::memcpy(p, &d, sizeof d);
        return p + sizeof d;
    }
    if (v.isInteger()) {
        *p++ = tag(Integer);
        const std::int64_t raw = v.integerValue().raw;
        std::memcpy(p, &raw, sizeof raw);
        p += sizeof raw;
        *p++ = static_cast<unsigned char>(static_cast<signed char>(v.integerValue().scale));
        return p;
    }
    if (v.isBoolean()) {
        *p++ = tag(Boolean, v.booleanValue() ? 1 : 0);
        return p;
    }
    *p++ = tag(Null);
    return p;
}

std::size_t textLength(const unsigned char*& p, unsigned char t) {
    return smallOf(t) < LongText ? smallOf(t) : getVarint(p);
}

// Moves p past one value.
void skip(const unsigned char*& p) {
    const unsigned char t = *p++;
    // Null and Boolean carry everything in the tag, so for them only the tag byte is passed.
    switch (kindOf(t)) {
        case Text:
            p += textLength(p, t);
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

// Reads one value at p and leaves p after it; a kind not listed reads as null.
Value read(const unsigned char*& p) {
    const unsigned char t = *p++;
    switch (kindOf(t)) {
        case Text: {
            const std::size_t n = textLength(p, t);
            std::string bytes(reinterpret_cast<const char*>(p), n);
            p += n;
            return Value::text(std::move(bytes));
        }
        case Real: {
            double d;
            std::memcpy(&d, p, sizeof d);
            p += sizeof d;
            return Value::real(d);
        }
        case Integer: {
            std::int64_t raw;
            std::memcpy(&raw, p, sizeof raw);
            p += sizeof raw;
            const auto scale = static_cast<signed char>(*p++);
            return Value::integer(raw, scale);
        }
        case Boolean:
            return Value::boolean(smallOf(t) != 0);
        default:
            return Value();
    }
}

}  // namespace

PackedRow PackedRow::pack(const std::vector<Value>& values) {
    std::size_t body = 0;
    for (const Value& v : values) {
        body += encodedSize(v);
    }
    PackedRow row;
    // One allocation holds the prefix and the body: three integers give a body of 30 and a block
    // of 31.
    row.data_.reset(new unsigned char[varintSize(body) + body]);
    unsigned char* p = putVarint(row.data_.get(), body);
    for (const Value& v : values) {
        p = encode(p, v);
    }
    return row;
}

// The prefix gives the body length, so the size is found without walking the values; a row without
// a block has size 0.
std::size_t PackedRow::byteSize() const {
    if (!data_) {
        return 0;
    }
    const unsigned char* p = data_.get();
    const std::size_t n = getVarint(p);
    return static_cast<std::size_t>(p - data_.get()) + n;
}

// Copies exactly byteSize bytes into a new block; a row without a block stays without one.
PackedRow::PackedRow(const PackedRow& other) {
    if (other.data_) {
        const std::size_t n = other.byteSize();
        data_.reset(new unsigned char[n]);
        std::memcpy(data_.get(), other.data_.get(), n);
    }
}

PackedRow& PackedRow::operator=(const PackedRow& other) {
    if (this != &other) {
        // Copying first leaves this row unchanged if the allocation throws.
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

// A column past the last value, or a row without a block, reads as null.
Value PackedRow::get(std::size_t column) const {
    if (!data_) {
        return Value();
    }
    const unsigned char* p = payload();
    const unsigned char* end = data_.get() + byteSize();
    // Every earlier value is skipped, so reaching column n takes n skips.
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

// Rows are equal when their bytes are, prefix included; two rows without blocks compare equal
// without touching their pointers.
bool operator==(const PackedRow& a, const PackedRow& b) {
    const std::size_t n = a.byteSize();
    return n == b.byteSize() && (n == 0 || std::memcmp(a.data_.get(), b.data_.get(), n) == 0);
}

}  // namespace plusitem::db
