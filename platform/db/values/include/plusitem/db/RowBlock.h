#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "plusitem/db/PackedRow.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

// The pieces of memory that the rows of a load borrow their bytes from.
using RowStorage = std::vector<std::unique_ptr<unsigned char[]>>;

// Loaded rows packed one after another as they are fetched, into pieces of a fixed size that
// then hold them for good (the last one cut to what it holds): a load costs no allocation per
// row, copies nothing as it grows, and gives back what it used on the way.
class RowBlockBuilder {
  public:
    void add(const std::vector<Value>& values);
    std::size_t rowCount() const { return rows_; }

    // Appends a row borrowing from the pieces for every row added and hands the pieces over;
    // they must outlive the rows. Empty when no row was added.
    RowStorage finish(std::vector<PackedRow>& rows);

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
