#pragma once

#include <ibase.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace plusitem::firebird {

// An XSQLDA with room for a given number of columns or parameters, and for output the data
// areas and null indicators of every column.
class Sqlda {
  public:
    explicit Sqlda(int capacity = 16) { reserve(capacity); }

    XSQLDA* get() { return da_.get(); }
    int count() const { return da_->sqld; }
    // After a describe: false when the statement has more columns than there was room for.
    bool holdsAll() const { return da_->sqld <= da_->sqln; }
    // A fresh, empty descriptor with room for capacity entries.
    void reserve(int capacity);
    XSQLVAR& operator[](int i) { return da_->sqlvar[i]; }
    const XSQLVAR& operator[](int i) const { return da_->sqlvar[i]; }

    // Points every described column at a data area and a null indicator of its own.
    void allocateBuffers();

  private:
    struct Free {
        void operator()(XSQLDA* p) const { std::free(p); }
    };
    std::unique_ptr<XSQLDA, Free> da_;
    std::vector<char> data_;
    std::vector<short> indicators_;
};

}  // namespace plusitem::firebird
