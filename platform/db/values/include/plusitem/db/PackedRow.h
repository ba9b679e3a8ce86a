#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plusitem/db/Value.h"

namespace plusitem::db {

// One row's column values in a single compact block, as the record set keeps every loaded row.
// Each value is one tag byte (its kind, and the length of a text under 31 bytes) followed by its
// bytes. A row either owns its block (one allocation of little more than its values' bytes) or
// borrows bytes that a loaded packet keeps for all its rows (RowBlock).
class PackedRow {
  public:
    PackedRow() = default;  // no values at all: a placeholder
    static PackedRow pack(const std::vector<Value>& values);

    // Packing into memory of the caller's: the room the packed bytes take (measured once), and
    // writing them at out (size.total bytes, as packedSize gave for the same values).
    struct Size {
        std::size_t body = 0;   // the values' bytes
        std::size_t total = 0;  // with the length in front
    };
    static Size packedSize(const std::vector<Value>& values);
    static void packTo(unsigned char* out, const std::vector<Value>& values, Size size);
    // A row over packed bytes that stay where they are, at an even address, for as long as the
    // row or any row moved from it lives. Copying it gives a row that owns its bytes.
    static PackedRow borrow(const unsigned char* bytes);
    // The size of the packed row that starts at bytes.
    static std::size_t sizeAt(const unsigned char* bytes);

    ~PackedRow();
    PackedRow(const PackedRow& other);
    PackedRow& operator=(const PackedRow& other);
    PackedRow(PackedRow&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
    PackedRow& operator=(PackedRow&& other) noexcept;

    bool empty() const { return bits_ == 0; }
    Value get(std::size_t column) const;
    // A text value's bytes where they lie, without a copy; empty for no value or another kind.
    std::string_view textAt(std::size_t column) const;
    std::vector<Value> unpack() const;
    std::size_t byteSize() const;

    friend bool operator==(const PackedRow& a, const PackedRow& b);

  private:
    const unsigned char* bytes() const {
        return reinterpret_cast<const unsigned char*>(bits_ & ~std::uintptr_t(1));
    }
    bool borrowed() const { return (bits_ & 1) != 0; }
    void release() noexcept;
    const unsigned char* payload() const;  // after the size prefix

    // The block's address; the lowest bit set when the bytes are borrowed (an owned block comes
    // from new[] and is always aligned): one word per row.
    std::uintptr_t bits_ = 0;
};

}  // namespace plusitem::db
