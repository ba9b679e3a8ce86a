/*
 * Keeps a record set's pending changes in the order rows were first changed, and folds each later
 * change of the same row into the entry already held so the log shows the net change since the
 * last load. recordInsert, recordModify and recordDelete do the recording; modify and delete look
 * up the row's entry with find. drop and rewrite adjust a single entry while refused changes are
 * settled. removeApplied strips the entries a write reports as done, by their positions.
 */
#include "plusitem/db/ChangeLog.h"

#include <algorithm>

namespace plusitem::db {

Change* ChangeLog::find(std::uint32_t rowId) {
    const auto it = std::find_if(changes_.begin(), changes_.end(),
                                 [rowId](const Change& c) { return c.rowId == rowId; });
    // The pointer is into changes_, so any later push_back or erase can invalidate it; callers use
    // it at once.
    return it == changes_.end() ? nullptr : &*it;
}

void ChangeLog::recordInsert(std::uint32_t rowId, PackedRow newValues) {
    changes_.push_back(Change{ChangeKind::Insert, rowId, PackedRow(), std::move(newValues)});
}

void ChangeLog::recordModify(std::uint32_t rowId, const PackedRow& stored, PackedRow newValues) {
    // Posting the very values the row already holds adds nothing.
    if (newValues == stored) {
        return;  // nothing changed since the row was last posted
    }
    Change* pending = find(rowId);
    if (pending == nullptr) {
        changes_.push_back(Change{ChangeKind::Modify, rowId, stored, std::move(newValues)});
        return;
    }
    // The row has been edited back to the values it was first logged with, so the change cancels
    // out. For example, a row loaded as A, edited to B and then back to A leaves no entry.
    if (pending->kind == ChangeKind::Modify && newValues == pending->oldValues) {
        changes_.erase(changes_.begin() + (pending - changes_.data()));
        return;
    }
    // The first oldValues are kept, so the entry still describes the row as loaded. An Insert
    // stays an Insert and only takes the newer values.
    pending->newValues = std::move(newValues);
}

void ChangeLog::recordDelete(std::uint32_t rowId, const PackedRow& stored,
                             std::uint32_t followingRowId) {
    Change* pending = find(rowId);
    if (pending == nullptr) {
        changes_.push_back(Change{ChangeKind::Delete, rowId, stored, PackedRow(), followingRowId});
        return;
    }
    // A row inserted and deleted before any write never reaches the database, so its entry simply
    // goes.
    if (pending->kind == ChangeKind::Insert) {
        changes_.erase(changes_.begin() + (pending - changes_.data()));
        return;
    }
    // A pending modify becomes a delete but keeps its original oldValues, so the row condition
    // still matches the row as loaded.
    pending->kind = ChangeKind::Delete;
    pending->newValues = PackedRow();
    pending->followingRowId = followingRowId;
}

// Does nothing when the row has no entry.
void ChangeLog::drop(std::uint32_t rowId) {
    if (Change* pending = find(rowId)) {
        changes_.erase(changes_.begin() + (pending - changes_.data()));
    }
}

void ChangeLog::rewrite(std::uint32_t rowId, ChangeKind kind, PackedRow oldValues,
                        PackedRow newValues) {
    if (Change* pending = find(rowId)) {
        pending->kind = kind;
        pending->oldValues = std::move(oldValues);
        pending->newValues = std::move(newValues);
    }
}

// applied holds positions in changes_ as it stood when sent. Out-of-range positions are ignored
// and duplicates count once. The rest keep their order: with four entries and applied {1, 3},
// entries 0 and 2 remain.
void ChangeLog::removeApplied(const std::vector<std::size_t>& applied) {
    std::vector<bool> gone(changes_.size(), false);
    for (const std::size_t i : applied) {
        if (i < gone.size()) {
            gone[i] = true;
        }
    }
    std::vector<Change> kept;
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        if (!gone[i]) {
            kept.push_back(std::move(changes_[i]));
        }
    }
    changes_ = std::move(kept);
}

}  // namespace plusitem::db
