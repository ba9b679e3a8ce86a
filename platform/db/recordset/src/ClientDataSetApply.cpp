// Applying the client record set's change log, and settling each change the database refused
// by the user's answer: keep ours, take the database's, or go back.
#include "plusitem/db/ClientDataSet.h"

#include <algorithm>

#include "plusitem/db/DataSetProvider.h"
#include "plusitem/db/Error.h"

namespace plusitem::db {

namespace {

// A message as the write-through leaves it: without trailing periods, blanks and line breaks.
std::string trimmedMessage(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\r' ||
                             text.back() == '\n' || text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

int ClientDataSet::ApplyUpdates(int maxErrors) {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    if (log_.empty()) {
        return 0;
    }
    std::optional<std::string> failure;
    try {
        failure = writeChangeLog(maxErrors);
    } catch (const Abort&) {
        resyncQuietly();
        notify(DataEvent::DataSetChange);
        throw;
    } catch (const Error& e) {
        resyncQuietly();  // rows settled before the failure are shown as they are now
        notify(DataEvent::DataSetChange);
        throw Error(trimmedMessage(e.what()));
    }
    resync();
    notify(DataEvent::DataSetChange);
    if (failure) {
        throw Error(trimmedMessage(*failure));
    }
    return 0;
}

// Sends the change log until it is written or a failure stays; after a refused change is settled
// the rest is sent again. Returns the message of the failure that stays.
std::optional<std::string> ClientDataSet::writeChangeLog(int maxErrors) {
    for (;;) {
        const ApplyResult result = provider().applyUpdates(columns_, log_.changes(), maxErrors);
        if (result.errorCount == 0) {
            const std::vector<Change> written = log_.changes();
            log_.clear();
            std::vector<std::size_t> all(written.size());
            for (std::size_t i = 0; i < all.size(); ++i) {
                all[i] = i;
            }
            reportWritten(written, all);
            return std::nullopt;
        }
        std::optional<Change> refusedChange;
        if (result.refused) {
            refusedChange = log_.changes().at(result.refused->index);
        }
        const std::vector<Change> sent = log_.changes();
        log_.removeApplied(result.applied);
        reportWritten(sent, result.applied);
        if (!refusedChange ||
            !settle(*refusedChange, *result.refused, trimmedMessage(result.firstError))) {
            return result.firstError;
        }
        if (log_.empty()) {
            return std::nullopt;
        }
    }
}

void ClientDataSet::reportWritten(const std::vector<Change>& changes,
                                  const std::vector<std::size_t>& applied) {
    if (!onChangeWritten_ || destroying_) {
        return;
    }
    for (const std::size_t i : applied) {
        if (i < changes.size()) {
            onChangeWritten_(changes[i]);
        }
    }
}

// True when the refused change is settled and the log may be sent again.
bool ClientDataSet::settle(const Change& change, const RefusedChange& refused,
                           const std::string& message) {
    if (refused.reason == ConflictReason::Deleted && change.kind == ChangeKind::Delete) {
        log_.drop(change.rowId);  // gone already: what we asked for
        return true;
    }
    if (resolver_ == nullptr) {
        return false;
    }
    Conflict conflict;
    conflict.reason = refused.reason;
    conflict.kind = change.kind;
    conflict.message = message;
    if (change.kind != ChangeKind::Insert) {
        conflict.loaded = change.oldValues.unpack();
    }
    if (change.kind != ChangeKind::Delete) {
        conflict.mine = change.newValues.unpack();
    }
    conflict.current = refused.current;

    standOn(placeOf(change));
    if (busy_ != nullptr) {
        busy_->pause();  // no wait cursor over the question
    }
    ConflictAnswer answer = resolver_->resolve(conflict);
    if (answer == ConflictAnswer::KeepMine && !conflict.canKeepMine()) {
        answer = ConflictAnswer::GoBack;
    }
    switch (answer) {
        case ConflictAnswer::KeepMine:
            keepMine(change, conflict);
            break;
        case ConflictAnswer::TakeDatabase:
            takeDatabase(change, conflict.current);
            break;
        case ConflictAnswer::GoBack:
            throw Abort();
    }
    return true;
}

void ClientDataSet::keepMine(const Change& change, const Conflict& conflict) {
    switch (conflict.reason) {
        case ConflictReason::Changed:
            if (!conflict.current || change.kind == ChangeKind::Insert) {
                return;  // nothing to merge onto: sent again as it is
            }
            if (change.kind == ChangeKind::Delete) {
                // The row as it is now, found by the values shown.
                log_.rewrite(change.rowId, ChangeKind::Delete, PackedRow::pack(*conflict.current),
                             PackedRow());
                return;
            }
            {
                // The fields we changed, onto the row as the database holds it now.
                std::vector<Value> merged = *conflict.current;
                for (std::size_t i = 0; i < merged.size(); ++i) {
                    const Value mine = i < conflict.mine.size() ? conflict.mine[i] : Value();
                    const Value loaded = i < conflict.loaded.size() ? conflict.loaded[i] : Value();
                    if (!(mine == loaded)) {
                        merged[i] = mine;
                    }
                }
                PackedRow current = PackedRow::pack(*conflict.current);
                PackedRow packed = PackedRow::pack(merged);
                if (const int at = rowIndexOf(change.rowId); at >= 0) {
                    rows_[static_cast<std::size_t>(at)].values = packed;
                }
                if (packed == current) {
                    log_.drop(change.rowId);  // the database holds ours already
                } else {
                    log_.rewrite(change.rowId, ChangeKind::Modify, std::move(current),
                                 std::move(packed));
                }
            }
            return;
        case ConflictReason::Deleted:
            // Our row again, with every value as we hold it (unseen columns as loaded).
            log_.rewrite(change.rowId, ChangeKind::Insert, PackedRow(), change.newValues);
            return;
        case ConflictReason::Locked:
        case ConflictReason::Duplicate:
            return;  // sent again as it is
    }
}

void ClientDataSet::takeDatabase(const Change& change,
                                 const std::optional<std::vector<Value>>& current) {
    log_.drop(change.rowId);
    const int at = rowIndexOf(change.rowId);
    if (change.kind == ChangeKind::Insert || !current) {
        // A new row the database refused, or a row that is gone: it goes.
        if (at >= 0) {
            removeRow(at);
        }
        return;
    }
    if (at >= 0) {
        rows_[static_cast<std::size_t>(at)].values = PackedRow::pack(*current);
        return;
    }
    // A delete given up: the row comes back where it stood.
    const int following = rowIndexOf(change.followingRowId);
    const int into = following >= 0 ? following : recordCount();
    rows_.insert(rows_.begin() + into, StoredRow{PackedRow::pack(*current), change.rowId});
    current_ = into;
    bof_ = eof_ = false;
}

int ClientDataSet::rowIndexOf(std::uint32_t rowId) const {
    if (rowId == 0) {
        return -1;
    }
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [rowId](const StoredRow& r) { return r.id == rowId; });
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

int ClientDataSet::placeOf(const Change& change) const {
    if (const int at = rowIndexOf(change.rowId); at >= 0) {
        return at;
    }
    if (rows_.empty()) {
        return -1;
    }
    // A deleted row stood before the row that followed it, or last.
    const int following = rowIndexOf(change.followingRowId);
    return following >= 0 ? following : recordCount() - 1;
}

void ClientDataSet::standOn(int recordIndex) {
    if (recordIndex < 0 || recordIndex == current_) {
        return;
    }
    current_ = recordIndex;
    bof_ = eof_ = false;
    resync();
    notify(DataEvent::DataSetChange);
}

void ClientDataSet::removeRow(int recordIndex) {
    rows_.erase(rows_.begin() + recordIndex);
    if (recordIndex < current_) {
        --current_;
    }
    if (rows_.empty()) {
        current_ = -1;
        bof_ = eof_ = true;
    } else {
        current_ = std::min(current_, recordCount() - 1);
    }
}

}  // namespace plusitem::db
