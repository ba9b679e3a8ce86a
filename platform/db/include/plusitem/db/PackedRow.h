#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "plusitem/db/Value.h"

namespace plusitem::db {

// One row's column values in a single compact block, as the record set keeps every loaded row:
// a row costs one allocation of little more than its values' bytes. Each value is one tag byte
// (its kind, and the length of a text under 31 bytes) followed by its bytes.
class PackedRow {
  public:
    PackedRow() = default;  // no values at all: a placeholder
    static PackedRow pack(const std::vector<Value>& values);

    PackedRow(const PackedRow& other);
    PackedRow& operator=(const PackedRow& other);
    PackedRow(PackedRow&&) noexcept = default;
    PackedRow& operator=(PackedRow&&) noexcept = default;

    bool empty() const { return !data_; }
    Value get(std::size_t column) const;
    std::vector<Value> unpack() const;
    std::size_t byteSize() const;

    friend bool operator==(const PackedRow& a, const PackedRow& b);

  private:
    const unsigned char* payload() const;  // after the size prefix
    std::unique_ptr<unsigned char[]> data_;
};

}  // namespace plusitem::db
