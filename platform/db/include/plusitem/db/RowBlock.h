#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "plusitem/db/PackedRow.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

// Loaded rows packed one after another as they are fetched: first into pieces of a fixed size,
// at the end into one block of exactly their size from which every row is borrowed. A load costs
// no allocation per row, copies nothing as it grows, and gives back what it used on the way.
class RowBlockBuilder {
  public:
    void add(const std::vector<Value>& values);
    std::size_t rowCount() const { return rows_; }

    // Appends a row borrowing from the block for every row added and hands the block over; it
    // must outlive the rows. Null when no row was added.
    std::unique_ptr<unsigned char[]> finish(std::vector<PackedRow>& rows);

  private:
    struct Piece {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Piece> pieces_;
    std::size_t rows_ = 0;
};

}  // namespace plusitem::db
