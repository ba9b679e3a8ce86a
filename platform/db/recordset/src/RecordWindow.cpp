/*
 * Tracks a run of consecutive record indexes that is on show, with one vector of calculated values
 * for each record in it. reset and moveTo return the indexes whose values were blanked, so the
 * caller can compute them. place chooses the first index of a window of a given size.
 */
#include "plusitem/db/RecordWindow.h"

#include <algorithm>

namespace plusitem::db {

// Every slot is blanked, so every index from first to first+count-1 comes back. A negative count
// gives an empty window.
std::vector<int> RecordWindow::reset(int first, int count, int calcFields) {
    first_ = first;
    calc_.assign(static_cast<std::size_t>(std::max(0, count)),
                 std::vector<Value>(static_cast<std::size_t>(calcFields)));
    std::vector<int> read;
    for (int i = 0; i < count; ++i) {
        read.push_back(first + i);
    }
    return read;
}

std::vector<int> RecordWindow::moveTo(int first, int count, int calcFields) {
    std::vector<std::vector<Value>> moved(static_cast<std::size_t>(std::max(0, count)));
    std::vector<int> read;
    for (int i = 0; i < count; ++i) {
        const int r = first + i;
        // A record that is already shown keeps its computed values, so only the newcomers are
        // listed for reading.
        if (contains(r)) {
            moved[static_cast<std::size_t>(i)] = std::move(calc(r));
        } else {
            moved[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(calcFields),
                                                      Value());
            read.push_back(r);
        }
    }
    first_ = first;
    calc_ = std::move(moved);
    return read;
}

void RecordWindow::insertRecord(int recordIndex, int maxCount, int calcFields) {
    // The offset is clamped into the window, so an index before it inserts at the front and one
    // past it inserts at the end. The end is then trimmed back to maxCount.
    const int at = std::clamp(recordIndex - first_, 0, count());
    calc_.insert(calc_.begin() + at, std::vector<Value>(static_cast<std::size_t>(calcFields)));
    while (count() > maxCount) {
        calc_.pop_back();
    }
}

int RecordWindow::place(int current, int preferredFirst, int count, int recordCount) {
    // The result keeps current inside [first, first+count), is as close to preferredFirst as that
    // allows, does not run past the last record and is never below 0. Example: current 10,
    // preferred 2, count 5, 20 records gives 2, then 6, then 6, so the window is 6..10.
    int first = std::min(preferredFirst, current);
    first = std::max(first, current - count + 1);
    first = std::min(first, recordCount - count);
    return std::max(first, 0);
}

}  // namespace plusitem::db
