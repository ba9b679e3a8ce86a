/*
 * Packs a row of values into one byte block and reads them back. A block is a varint body length
 * followed by each value: a tag byte, with the kind in the high three bits and a small field in
 * the low five, then its body. A PackedRow is one pointer-sized word, either a heap block it owns
 * or a borrowed pointer marked by the lowest bit, which it never frees. packedSize and packTo let
 * a caller pack into memory of its own for borrow to wrap; reading walks value by value, so a
 * column costs more the further along it is.
 */
#include "plusitem/db/PackedRow.h"

#include <cmath>
#include <cstring>

namespace plusitem::db {

namespace {

// A value's first byte: its kind in the top three bits and, for a short text, its length in the
// low five (31: the length follows as a varint); for a truth value, the value. A double that is
// exactly a whole number divided by 1, 10, 100, 1,000 or 10,000 (a rate such as 12.5) is kept as
// that whole number in one to four bytes (Decimal): the low five bits hold the power of ten and
// the byte count. Any other double keeps its eight bytes.
enum Kind : unsigned char { Null = 0, Text = 1, Real = 2, Integer = 3, Boolean = 4, Decimal = 5 };
// Text lengths 0 to 30 sit in the tag; longer texts put 31 there and a varint after it.
constexpr unsigned char LongText = 31;
constexpr double PowersOfTen[] = {1, 10, 100, 1000, 10000};

// small must fit in five bits; tag(Text, 5) is 0x25.
unsigned char tag(Kind kind, unsigned small = 0) {
    return static_cast<unsigned char>((kind << 5) | small);
}
Kind kindOf(unsigned char t) {
    return static_cast<Kind>(t >> 5);
}
unsigned smallOf(unsigned char t) {
    return t & 31u;
}

// Seven bits per byte: 127 takes one byte, 128 and 300 take two.
std::size_t varintSize(std::size_t n) {
    std::size_t size = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++size;
    }
    return size;
}

// Low seven bits first, with the high bit set on every byte but the last: 300 becomes 0xAC 0x02.
unsigned char* putVarint(unsigned char* p, std::size_t n) {
    while (n >= 0x80) {
        *p++ = static_cast<unsigned char>(n | 0x80);
        n >>= 7;
    }
    *p++ = static_cast<unsigned char>(n);
    return p;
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

// A double as a whole number over a power of ten, when that gives back exactly the same bits.
struct DecimalForm {
    unsigned power = 0;      // index into PowersOfTen
    std::uint32_t bits = 0;  // the whole number, zigzag coded (sign in the lowest bit)
    unsigned byteCount = 0;  // 0: the double has no such form
};

// decimalForm and read divide in the same way, so the value read back is exactly the value that
// was checked.
double decimalValue(std::int64_t whole, unsigned power) {
    return static_cast<double>(whole) / PowersOfTen[power];
}

DecimalForm decimalForm(double d) {
    DecimalForm form;
    // Below 100000 the whole number at power 4 stays under 10^9, so its zigzag code fits in 32
    // bits.
    if (!std::isfinite(d) || std::fabs(d) >= 100000.0) {
        return form;
    }
    for (unsigned power = 0; power < std::size(PowersOfTen); ++power) {
        // The smallest power wins: 12.5 fails at power 0 (llround gives 13) and matches at 10 as
        // 125.
        const std::int64_t whole = std::llround(d * PowersOfTen[power]);
        const double back = decimalValue(whole, power);
        if (std::memcmp(&back, &d, sizeof d) == 0) {  // bit for bit: -0.0 stays a double
            form.power = power;
            // Zigzag coding: 125 gives 250, -1 gives 1, -3 gives 5.
            form.bits = static_cast<std::uint32_t>(whole < 0 ? ((-whole) << 1) - 1 : whole << 1);
            form.byteCount = form.bits < 0x100       ? 1
                             : form.bits < 0x10000   ? 2
                             : form.bits < 0x1000000 ? 3
                                                     : 4;
            return form;
        }
    }
    return form;
}

// Must agree byte for byte with encode, since packTo writes into a block of exactly this size.
std::size_t encodedSize(const Value& v) {
    if (v.isText()) {
        const std::size_t n = v.bytes().size();
        return 1 + (n < LongText ? 0 : varintSize(n)) + n;
    }
    if (v.isReal()) {
        const DecimalForm form = decimalForm(v.realValue());
        return 1 + (form.byteCount != 0 ? form.byteCount : sizeof(double));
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
        const double d = v.realValue();
        const DecimalForm form = decimalForm(d);
        // power*4 plus count-1 is at most 19, within five bits; 12.5 gives tag 0xA4, then the
        // single byte 250, lowest byte first.
        if (form.byteCount != 0) {
            *p++ = tag(Decimal, form.power * 4 + (form.byteCount - 1));
            for (unsigned i = 0; i < form.byteCount; ++i) {
                *p++ = static_cast<unsigned char>(form.bits >> (8 * i));
            }
            return p;
        }
        *p++ = tag(Real);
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

// Moves p past a varint only for long text; a short length comes from the tag itself.
std::size_t textLength(const unsigned char*& p, unsigned char t) {
    return smallOf(t) < LongText ? smallOf(t) : getVarint(p);
}

// Moves p past one value.
void skip(const unsigned char*& p) {
    // The body sizes here must match what encode writes; Boolean and Null have no body.
    const unsigned char t = *p++;
    switch (kindOf(t)) {
        case Text:
            p += textLength(p, t);
            break;
        case Real:
            p += sizeof(double);
            break;
        case Decimal:
            p += smallOf(t) % 4 + 1;
            break;
        case Integer:
            p += sizeof(std::int64_t) + 1;
            break;
        default:
            break;
    }
}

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
        case Decimal: {
            // The low two bits of the small field give the byte count and the rest gives the power
            // index; 0xA4 reads one byte at power 1.
            const unsigned count = smallOf(t) % 4 + 1;
            std::uint32_t bits = 0;
            for (unsigned i = 0; i < count; ++i) {
                bits |= std::uint32_t(*p++) << (8 * i);
            }
            // Undoes the zigzag: 5 gives -3 and 250 gives 125, and 125 / 10 is 12.5.
            const std::int64_t whole =
                (bits & 1) != 0 ? -std::int64_t((bits + 1) >> 1) : std::int64_t(bits >> 1);
            return Value::real(decimalValue(whole, smallOf(t) / 4));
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
        // Null and any unknown kind read as an empty Value, with no body consumed.
        default:
            return Value();
    }
}

std::size_t bodySize(const std::vector<Value>& values) {
    std::size_t body = 0;
    for (const Value& v : values) {
        body += encodedSize(v);
    }
    return body;
}

}  // namespace

// total adds the length prefix: a 200-byte body takes 2 + 200 = 202 bytes.
PackedRow::Size PackedRow::packedSize(const std::vector<Value>& values) {
    const std::size_t body = bodySize(values);
    return Size{body, varintSize(body) + body};
}

// out needs size.total bytes, and size must come from packedSize of these same values.
void PackedRow::packTo(unsigned char* out, const std::vector<Value>& values, Size size) {
    unsigned char* p = putVarint(out, size.body);
    for (const Value& v : values) {
        p = encode(p, v);
    }
}

PackedRow PackedRow::pack(const std::vector<Value>& values) {
    const Size size = packedSize(values);
    // A new[] block is aligned, so its lowest bit is clear, which marks the row as owned.
    auto* block = new unsigned char[size.total];
    packTo(block, values, size);
    PackedRow row;
    row.bits_ = reinterpret_cast<std::uintptr_t>(block);
    return row;
}

PackedRow PackedRow::borrow(const unsigned char* bytes) {
    PackedRow row;
    // bytes must sit at an even address and outlive the row; release never frees them.
    row.bits_ = reinterpret_cast<std::uintptr_t>(bytes) | 1;
    return row;
}

// The length of the prefix plus the body it announces; only the prefix is read.
std::size_t PackedRow::sizeAt(const unsigned char* bytes) {
    const unsigned char* p = bytes;
    const std::size_t n = getVarint(p);
    return static_cast<std::size_t>(p - bytes) + n;
}

void PackedRow::release() noexcept {
    // Borrowed bytes are only forgotten here; freeing them is their owner's job.
    if (bits_ != 0 && !borrowed()) {
        delete[] reinterpret_cast<unsigned char*>(bits_);
    }
    bits_ = 0;
}

PackedRow::~PackedRow() {
    release();
}

std::size_t PackedRow::byteSize() const {
    return bits_ == 0 ? 0 : sizeAt(bytes());
}

// A copy always owns a fresh block, even when copied from a borrowed row, so it no longer depends
// on the borrowed bytes.
PackedRow::PackedRow(const PackedRow& other) {
    if (other.bits_ != 0) {
        const std::size_t n = other.byteSize();
        auto* block = new unsigned char[n];
        std::memcpy(block, other.bytes(), n);
        bits_ = reinterpret_cast<std::uintptr_t>(block);
    }
}

PackedRow& PackedRow::operator=(const PackedRow& other) {
    if (this != &other) {
        // Copies first and then moves in, so if the allocation throws this row is left unchanged.
        PackedRow copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PackedRow& PackedRow::operator=(PackedRow&& other) noexcept {
    if (this != &other) {
        release();
        bits_ = other.bits_;
        other.bits_ = 0;
    }
    return *this;
}

const unsigned char* PackedRow::payload() const {
    const unsigned char* p = bytes();
    getVarint(p);
    return p;
}

Value PackedRow::get(std::size_t column) const {
    if (bits_ == 0) {
        return Value();
    }
    const unsigned char* p = payload();
    const unsigned char* end = bytes() + byteSize();
    // Each skipped column means a walk over its bytes; a column past the last value gives an empty
    // Value.
    for (std::size_t i = 0; i < column && p < end; ++i) {
        skip(p);
    }
    return p < end ? read(p) : Value();
}

// The view points into the row's bytes and lasts only as long as they do; a missing or non-text
// column gives an empty view.
std::string_view PackedRow::textAt(std::size_t column) const {
    if (bits_ == 0) {
        return {};
    }
    const unsigned char* p = payload();
    const unsigned char* end = bytes() + byteSize();
    for (std::size_t i = 0; i < column && p < end; ++i) {
        skip(p);
    }
    if (p >= end) {
        return {};
    }
    const unsigned char t = *p++;
    if (kindOf(t) != Text) {
        return {};
    }
    const std::size_t n = textLength(p, t);
    return {reinterpret_cast<const char*>(p), n};
}

std::vector<Value> PackedRow::unpack() const {
    std::vector<Value> values;
    if (bits_ == 0) {
        return values;
    }
    const unsigned char* p = payload();
    const unsigned char* end = bytes() + byteSize();
    while (p < end) {
        values.push_back(read(p));
    }
    return values;
}

// Compares the encoded bytes, so two rows match only when their bytes do; two empty rows are
// equal.
bool operator==(const PackedRow& a, const PackedRow& b) {
    const std::size_t n = a.byteSize();
    return n == b.byteSize() && (n == 0 || std::memcmp(a.bytes(), b.bytes(), n) == 0);
}

}  // namespace plusitem::db
