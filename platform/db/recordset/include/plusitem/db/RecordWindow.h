#pragma once

#include <vector>

#include "plusitem/db/Value.h"

namespace plusitem::db {

// The window of buffered records of a record set: a run of consecutive records (by index) that
// the controls show, each with its calculated values. Only the bookkeeping; the record set reads
// records in and computes them.
class RecordWindow {
  public:
    int first() const { return first_; }
    int count() const { return static_cast<int>(calc_.size()); }
    bool contains(int recordIndex) const {
        return recordIndex >= first_ && recordIndex < first_ + count();
    }
    // The calculated values of a record in the window.
    std::vector<Value>& calc(int recordIndex) { return calc_[recordIndex - first_]; }
    const std::vector<Value>& calc(int recordIndex) const { return calc_[recordIndex - first_]; }

    void clear() {
        first_ = 0;
        calc_.clear();
    }
    // Every record of [first, first + count) read anew; returns their indexes.
    std::vector<int> reset(int first, int count, int calcFields);
    // Moves to [first, first + count), keeping the records that stay; returns the indexes of
    // those read in (their values cleared).
    std::vector<int> moveTo(int first, int count, int calcFields);
    // A record inserted at recordIndex inside the window: the records after it move down and the
    // last drops out once more than maxCount are held.
    void insertRecord(int recordIndex, int maxCount, int calcFields);

    // The first record of a window of count records that holds current and starts as near
    // preferredFirst as it can within [0, recordCount).
    static int place(int current, int preferredFirst, int count, int recordCount);

  private:
    int first_ = 0;
    std::vector<std::vector<Value>> calc_;
};

}  // namespace plusitem::db
