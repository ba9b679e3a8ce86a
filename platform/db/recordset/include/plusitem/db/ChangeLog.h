#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plusitem/db/PackedRow.h"

namespace plusitem::db {

enum class ChangeKind { Insert, Modify, Delete };

// One pending change of one row. oldValues are the row as loaded or last written (modify,
// delete); newValues the row as posted (insert, modify).
struct Change {
    ChangeKind kind = ChangeKind::Insert;
    std::uint32_t rowId = 0;
    PackedRow oldValues;
    PackedRow newValues;
    // A delete: the row that followed the deleted one (0: it was the last), where it comes back
    // if the delete is given up.
    std::uint32_t followingRowId = 0;
};

// The record set's pending changes in the order they were made, at most one per row, as a
// table model keeps one modified row per row:
// - a change to a row whose insert is pending updates that insert;
// - a pending modify keeps the old values it had first, since its row condition needs them;
//   changed back to those values it is dropped;
// - deleting a row whose insert is pending drops the insert, and nothing is logged;
// - deleting a row with a pending modify turns it into a delete with the original old values,
//   in the modify's place.
class ChangeLog {
  public:
    void recordInsert(std::uint32_t rowId, PackedRow newValues);
    // stored: the row as it stands in memory before the post.
    void recordModify(std::uint32_t rowId, const PackedRow& stored, PackedRow newValues);
    void recordDelete(std::uint32_t rowId, const PackedRow& stored, std::uint32_t followingRowId);

    bool empty() const { return changes_.empty(); }
    std::size_t size() const { return changes_.size(); }
    const std::vector<Change>& changes() const { return changes_; }

    // Merges the given changes (indexes into changes()) into the loaded rows: they are no
    // longer pending.
    void removeApplied(const std::vector<std::size_t>& applied);
    void clear() { changes_.clear(); }

    // Resolving a refused change: the row's change given up (nothing pending for it any more),
    // or written anew in its place in the log.
    void drop(std::uint32_t rowId);
    void rewrite(std::uint32_t rowId, ChangeKind kind, PackedRow oldValues, PackedRow newValues);

  private:
    Change* find(std::uint32_t rowId);
    std::vector<Change> changes_;
};

}  // namespace plusitem::db
