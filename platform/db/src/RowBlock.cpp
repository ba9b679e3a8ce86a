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
    const std::size_t size = PackedRow::packedSize(values);
    if (pieces_.empty() || pieces_.back().size - pieces_.back().used < size) {
        const std::size_t pieceSize = std::max(PieceSize, even(size));
        pieces_.push_back(
            Piece{std::make_unique_for_overwrite<unsigned char[]>(pieceSize), pieceSize, 0});
    }
    Piece& piece = pieces_.back();
    PackedRow::packTo(piece.bytes.get() + piece.used, values);
    piece.used = std::min(piece.size, even(piece.used + size));
    ++rows_;
}

std::unique_ptr<unsigned char[]> RowBlockBuilder::finish(std::vector<PackedRow>& rows) {
    std::size_t total = 0;
    for (const Piece& piece : pieces_) {
        total += piece.used;
    }
    std::unique_ptr<unsigned char[]> block;
    if (total > 0) {
        block = std::make_unique_for_overwrite<unsigned char[]>(total);
        unsigned char* out = block.get();
        for (Piece& piece : pieces_) {
            std::memcpy(out, piece.bytes.get(), piece.used);
            out += piece.used;
            piece.bytes.reset();  // each piece goes back as soon as it is copied
        }
    }
    const std::size_t transient = pieces_.size() * PieceSize;
    pieces_.clear();

    rows.reserve(rows.size() + rows_);
    const unsigned char* p = block.get();
    const unsigned char* end = p + total;
    while (p < end) {
        rows.push_back(PackedRow::borrow(p));
        p += even(PackedRow::sizeAt(p));
    }
    rows_ = 0;
#if defined(__GLIBC__)
    if (transient > TrimAbove) {
        malloc_trim(0);
    }
#endif
    return block;
}

}  // namespace plusitem::db
