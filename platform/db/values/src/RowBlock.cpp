#include "plusitem/db/RowBlock.h"

#include <algorithm>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plusitem::db {

namespace {

constexpr std::size_t PieceSize = 256 * 1024;
// Above this much transient memory the allocator is asked to give its free pages back.
constexpr std::size_t TrimAbove = 1024 * 1024;

// Borrowed rows start at even addresses (PackedRow keeps a flag in the lowest bit).
std::size_t even(std::size_t n) {
    return (n + 1) & ~std::size_t(1);
}

}  // namespace

void RowBlockBuilder::add(const std::vector<Value>& values) {
    const PackedRow::Size size = PackedRow::packedSize(values);
    if (pieces_.empty() || pieces_.back().size - pieces_.back().used < size.total) {
        const std::size_t pieceSize = std::max(PieceSize, even(size.total));
        pieces_.push_back(
            Piece{std::make_unique_for_overwrite<unsigned char[]>(pieceSize), pieceSize, 0});
    }
    Piece& piece = pieces_.back();
    PackedRow::packTo(piece.bytes.get() + piece.used, values, size);
    piece.used = std::min(piece.size, even(piece.used + size.total));
    ++rows_;
}

RowStorage RowBlockBuilder::finish(std::vector<PackedRow>& rows) {
    if (!pieces_.empty()) {
        // The last piece is mostly empty: only what it holds is kept.
        Piece& last = pieces_.back();
        auto exact =
            std::make_unique_for_overwrite<unsigned char[]>(std::max<std::size_t>(last.used, 1));
        std::memcpy(exact.get(), last.bytes.get(), last.used);
        last.bytes = std::move(exact);
    }
    RowStorage storage;
    storage.reserve(pieces_.size());
    rows.reserve(rows.size() + rows_);
    for (Piece& piece : pieces_) {
        const unsigned char* p = piece.bytes.get();
        const unsigned char* end = p + piece.used;
        while (p < end) {
            rows.push_back(PackedRow::borrow(p));
            p += even(PackedRow::sizeAt(p));
        }
        storage.push_back(std::move(piece.bytes));
    }
    pieces_.clear();
    rows_ = 0;
#if defined(__GLIBC__)
    // What the load freed on the way (the last piece's empty room among it) goes back.
    if (storage.size() * PieceSize > TrimAbove) {
        malloc_trim(0);
    }
#endif
    return storage;
}

}  // namespace plusitem::db
