// Editing the client record set: Edit, Insert, Append, Post, Cancel and Delete.
#include "plusitem/db/ClientDataSet.h"

#include <algorithm>

#include "plusitem/db/Error.h"

namespace plusitem::db {

// ---- editing ------------------------------------------------------------------------------

void ClientDataSet::Edit() {
    const BusyScope busy(busy_, false);
    checkActive();
    // Already editing or inserting: nothing to do.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        return;
    }
    // Editing an empty set starts an insert instead.
    if (rows_.empty()) {
        Insert();
        return;
    }
    checkCanModify();
    // Calculated values are refreshed before the edit begins.
    calculateRecord(current_);
    editBuffer_ = rows_[static_cast<std::size_t>(current_)].values.unpack();
    // A row holding fewer packed values, such as an empty PackedRow, gets null values for the
    // rest, so every column has a slot.
    editBuffer_.resize(columns_.size());
    modified_ = false;
    setState(DataSetState::Edit);
    notify(DataEvent::RecordChange);
}

void ClientDataSet::Insert() {
    beginInsert(false);
}

void ClientDataSet::Append() {
    beginInsert(true);
}

void ClientDataSet::beginInsert(bool append) {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    checkCanModify();
    // Saved so that a throwing onNewRecord handler can put the set back exactly.
    const int before = current_;
    const bool bofBefore = bof_;
    const bool eofBefore = eof_;
    // An insert goes before the current row, or at 0 when there is none (current_ is -1). An
    // append goes after the last row.
    const int at = append ? recordCount() : std::max(current_, 0);
    // The new row takes an id now, but it enters the log only when posted.
    rows_.insert(rows_.begin() + at, StoredRow{PackedRow(), nextRowId_++});
    insertIndex_ = at;
    current_ = at;
    editBuffer_.assign(columns_.size(), Value());
    modified_ = false;
    if (append) {
        // The window is read anew at the end, the new record last.
        bof_ = false;
        eof_ = true;
        const int n = recordCount();
        const int count = std::min(bufferCount_, n);
        // With 10 rows after the insert and bufferCount_ 4, the window holds records 6 to 9, and
        // the new record is 9.
        computeWindowRecords(window_.reset(n - count, count, calcFields_));
    } else {
        bof_ = eof_ = false;
        window_.insertRecord(at, bufferCount_, calcFields_);
    }
    setState(DataSetState::Insert);
    try {
        runHandler(onNewRecord_);
    } catch (...) {
        // Undoes everything beginInsert did, including the blank row, and rebuilds the window
        // quietly before rethrowing.
        rows_.erase(rows_.begin() + at);
        insertIndex_ = -1;
        current_ = before;
        bof_ = bofBefore;
        eof_ = eofBefore;
        editBuffer_.clear();
        modified_ = false;
        setState(DataSetState::Browse);
        resyncQuietly();
        notify(DataEvent::DataSetChange);
        throw;
    }
    // The handler's defaults may set modified_, so it is cleared again.
    modified_ = false;  // the defaults alone are no change
    notify(DataEvent::DataSetChange);
}

void ClientDataSet::checkRequiredFields() {
    for (const auto& f : fields_) {
        // Only writable data fields that are required and null are checked. Listeners are offered
        // the first such field until one takes focus, then the post fails.
        if (f->required() && !f->readOnly() && f->kind() == FieldKind::Data && f->isNull()) {
            const std::vector<DataSetListener*> sources = sources_;
            for (DataSetListener* source : sources) {
                if (source->focusField(*f)) {
                    break;
                }
            }
            throw Error("Field '" + f->displayName() + "' must have a value");
        }
    }
}

void ClientDataSet::UpdateRecord() {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        notify(DataEvent::UpdateRecord);
    }
}

void ClientDataSet::Post() {
    const BusyScope busy(busy_, false);
    // Controls write their input in even before the state check, so a failing Post still flushes
    // it.
    notify(DataEvent::UpdateRecord);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        fail("Dataset not in edit or insert mode");
    }
    notify(DataEvent::CheckBrowseMode);
    checkRequiredFields();
    // current_ is the row being edited or inserted, because Edit and beginInsert both stand on it.
    StoredRow& row = rows_[static_cast<std::size_t>(current_)];
    PackedRow values = PackedRow::pack(editBuffer_);
    if (state_ == DataSetState::Insert) {
        log_.recordInsert(row.id, values);
        insertIndex_ = -1;
    } else {
        // The log compares against the row's values before they are replaced below, so the order
        // matters.
        log_.recordModify(row.id, row.values, values);
    }
    row.values = std::move(values);
    editBuffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    resync();
    notify(DataEvent::DataSetChange);
    runHandler(afterPost_);
}

void ClientDataSet::Cancel() {
    const BusyScope busy(busy_, false);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        return;
    }
    notify(DataEvent::CheckBrowseMode);
    if (state_ == DataSetState::Insert) {
        // insertIndex_ is the blank row that beginInsert added. Inserting after 3 rows gives index
        // 3; cancelling leaves current_ at min(3, 2) = 2.
        rows_.erase(rows_.begin() + insertIndex_);
        current_ = rows_.empty() ? -1 : std::min(insertIndex_, recordCount() - 1);
        insertIndex_ = -1;
        if (rows_.empty()) {
            bof_ = eof_ = true;
        }
    }
    editBuffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    resync();
    notify(DataEvent::DataSetChange);
}

void ClientDataSet::Delete() {
    const BusyScope busy(busy_, false);
    checkActive();
    // An unposted insert has nothing in the log, so deleting it is just a cancel.
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (rows_.empty()) {
        fail("Cannot perform this operation on an empty dataset");
    }
    checkCanModify();
    notify(DataEvent::CheckBrowseMode);
    // Unposted edits are dropped; the delete logs the row's stored values.
    const bool wasEdit = state_ == DataSetState::Edit;
    const auto at = static_cast<std::size_t>(current_);
    // The following row's id lets a restored delete go back where it stood. It is 0 for the last
    // row, which rowIndexOf reads as none.
    log_.recordDelete(rows_[at].id, rows_[at].values, at + 1 < rows_.size() ? rows_[at + 1].id : 0);
    rows_.erase(rows_.begin() + current_);
    editBuffer_.clear();
    modified_ = false;
    if (rows_.empty()) {
        current_ = -1;
        bof_ = eof_ = true;
    } else {
        current_ = std::min(current_, recordCount() - 1);  // the next row, or the new last
    }
    if (wasEdit) {
        setState(DataSetState::Browse);
    }
    resync();
    notify(DataEvent::DataSetChange);
    runHandler(afterDelete_);
}

// Applies one change directly in browse mode, without an edit buffer. expected is what the log
// records as the row's old values.
std::uint32_t ClientDataSet::putChange(int recordIndex, ChangeKind kind, const PackedRow& expected,
                                       PackedRow values) {
    checkActive();
    if (state_ != DataSetState::Browse) {
        fail("Dataset not in browse mode");
    }
    checkCanModify();
    const bool newRow = kind == ChangeKind::Insert;
    // An insert may target recordCount(), which appends. A modify or delete needs an existing row.
    if (recordIndex < 0 || recordIndex > recordCount() - (newRow ? 0 : 1)) {
        fail("Record not found");
    }
    const auto at = static_cast<std::size_t>(recordIndex);
    std::uint32_t id = 0;
    switch (kind) {
        case ChangeKind::Insert:
            id = nextRowId_++;
            rows_.insert(rows_.begin() + recordIndex, StoredRow{values, id});
            log_.recordInsert(id, std::move(values));
            current_ = recordIndex;
            break;
        case ChangeKind::Modify:
            id = rows_[at].id;
            log_.recordModify(id, expected, values);
            rows_[at].values = std::move(values);
            current_ = recordIndex;
            break;
        case ChangeKind::Delete:
            id = rows_[at].id;
            log_.recordDelete(id, expected, at + 1 < rows_.size() ? rows_[at + 1].id : 0);
            rows_.erase(rows_.begin() + recordIndex);
            current_ = std::min(recordIndex, recordCount() - 1);
            break;
    }
    // Both are true only when no row is left.
    bof_ = eof_ = rows_.empty();
    resync();
    notify(DataEvent::DataSetChange);
    // Returns the id of the inserted, modified or deleted row.
    return id;
}

}  // namespace plusitem::db
