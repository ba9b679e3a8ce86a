/*
 * Makes the descriptor and its output areas. reserve allocates a zeroed descriptor sized for
 * capacity entries and clears the old buffers. After a describe has set the count, types and
 * lengths, allocateBuffers packs every column's data into one byte vector and points sqldata and
 * sqlind into it, so pointers from an earlier call go stale.
 */
#include "Sqlda.h"

#include <new>

namespace plusitem::firebird {

void Sqlda::reserve(int capacity) {
    // Room for at least one entry: a capacity of 0 becomes 1.
    capacity = capacity < 1 ? 1 : capacity;
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(capacity)));
    if (da == nullptr) {
        throw std::bad_alloc();
    }
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(capacity);
    da_.reset(da);
    data_.clear();
    indicators_.clear();
}

void Sqlda::allocateBuffers() {
    const int n = count();
    std::vector<std::size_t> offsets(n);
    std::size_t size = 0;
    for (int i = 0; i < n; ++i) {
        const XSQLVAR& var = (*this)[i];
        std::size_t length = static_cast<unsigned short>(var.sqllen);
        if ((var.sqltype & ~1) == SQL_VARYING) {
            length += sizeof(short);  // the length word in front of the bytes
        }
        offsets[i] = size;
        // Rounds each area up to a multiple of 8: a VARYING of sqllen 10 takes 12 bytes, so it
        // gets 16.
        size += (length + 7) & ~std::size_t(7);  // every area 8-byte aligned
    }
    data_.assign(size + 8, 0);
    indicators_.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& var = (*this)[i];
        var.sqldata = data_.data() + offsets[i];
        var.sqlind = &indicators_[i];
    }
}

}  // namespace plusitem::firebird
