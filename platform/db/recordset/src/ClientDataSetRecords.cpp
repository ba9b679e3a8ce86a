// The client record set's window of buffered records, their calculated fields, and the values
// of its fields in the current record, the edit buffer or any record.
#include "plusitem/db/ClientDataSet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "plusitem/db/Error.h"

namespace plusitem::db {

// The brief CalcFields state while one record's calculated fields are computed; restores the
// state it found, also when the handler fails.
class ClientDataSet::TempState {
  public:
    // Saves the set's state, calculation row and output vector, then points them at the given row
    // and vector, so that while the handler runs fieldValue reads that row's stored values and
    // setFieldValue writes calculated fields into the vector.
    TempState(ClientDataSet& ds, const PackedRow* row, std::vector<Value>* calc)
        : ds_(ds), state_(ds.state_), row_(ds.calcRow_), calc_(ds.calcValues_) {
        ds_.state_ = DataSetState::CalcFields;
        ds_.calcRow_ = row;
        ds_.calcValues_ = calc;
    }
    // Puts the three saved members back on every exit, a throw from the handler included, so a
    // failed calculation never leaves the set in CalcFields.
    ~TempState() {
        ds_.state_ = state_;
        ds_.calcRow_ = row_;
        ds_.calcValues_ = calc_;
    }
    // Not copyable, because a copy would restore the saved state a second time.
    TempState(const TempState&) = delete;
    TempState& operator=(const TempState&) = delete;

  private:
    ClientDataSet& ds_;
    DataSetState state_;
    const PackedRow* row_;
    std::vector<Value>* calc_;
};

// ---- the window ---------------------------------------------------------------------------

void ClientDataSet::calculateRecord(int recordIndex) {
    // With no calculated fields there is nothing to compute, and the window's slot is left as it
    // is.
    if (calcFields_ == 0) {
        return;
    }
    // The current record under edit or insert is computed from its edit buffer rather than its
    // stored row, so the handler sees the unsaved values.
    if (recordIndex == current_ &&
        (state_ == DataSetState::Edit || state_ == DataSetState::Insert)) {
        calculateCurrent();
        return;
    }
    // The record must lie in the window. Its slot is reset to calcFields_ null values first, so
    // the insert row, a missing handler or a set being destroyed all leave the calculated fields
    // null.
    std::vector<Value>& calc = window_.calc(recordIndex);
    calc.assign(static_cast<std::size_t>(calcFields_), Value());
    if (recordIndex == insertIndex_ || !onCalcFields_ || destroying_) {
        return;
    }
    // The handler runs in CalcFields, with this record's stored row as its source and the window
    // slot as its target.
    TempState calcState(*this, &rows_[static_cast<std::size_t>(recordIndex)].values, &calc);
    onCalcFields_(*this);
}

// Gives empty text when the set is inactive, the index is outside 0..recordCount()-1, or the field
// has no stored column. Otherwise the text is read from the stored row, and any edit buffer is
// ignored.
std::string_view ClientDataSet::storedTextAt(int recordIndex, const Field& field) const {
    if (!active() || recordIndex < 0 || recordIndex >= recordCount() || field.columnIndex_ < 0) {
        return {};
    }
    return rows_[static_cast<std::size_t>(recordIndex)].values.textAt(
        static_cast<std::size_t>(field.columnIndex_));
}

// Always yields calcFields_ values: nulls for an invalid index, a copy of the window slot when the
// record is buffered, else a fresh computation.
std::vector<Value> ClientDataSet::calculatedAt(int recordIndex) {
    if (!active() || recordIndex < 0 || recordIndex >= recordCount()) {
        return std::vector<Value>(static_cast<std::size_t>(calcFields_));
    }
    if (window_.contains(recordIndex)) {
        return window_.calc(recordIndex);
    }
    // Outside the window the result is computed into a local vector and not kept, so each call
    // runs the handler again.
    std::vector<Value> calc(static_cast<std::size_t>(calcFields_));
    if (calcFields_ == 0 || recordIndex == insertIndex_ || !onCalcFields_ || destroying_) {
        return calc;
    }
    TempState calcState(*this, &rows_[static_cast<std::size_t>(recordIndex)].values, &calc);
    onCalcFields_(*this);
    return calc;
}

// The current record in edit or insert, computed in that state from its edit buffer.
void ClientDataSet::calculateCurrent() {
    // Does nothing unless the current record is buffered, because its results live in its window
    // slot.
    if (calcFields_ == 0 || current_ < 0 || !window_.contains(current_)) {
        return;
    }
    window_.calc(current_).assign(static_cast<std::size_t>(calcFields_), Value());
    // No TempState is set up here. The state stays Edit or Insert, so fieldValue reads stored
    // fields from the edit buffer and setFieldValue puts calculated values into this slot.
    runHandler(onCalcFields_);
}

// Runs calculateRecord for each index the window hands back, in the order given.
void ClientDataSet::computeWindowRecords(const std::vector<int>& recordIndexes) {
    for (const int r : recordIndexes) {
        calculateRecord(r);
    }
}

// Re-reads the window around the current record: every record in it is computed anew.
void ClientDataSet::resync() {
    // An empty set keeps an empty window and computes nothing.
    if (rows_.empty()) {
        window_.clear();
        return;
    }
    const int n = recordCount();
    // The window never holds more records than exist: with bufferCount_ 10 and 4 records it holds
    // 4.
    const int count = std::min(bufferCount_, n);
    const int first = RecordWindow::place(current_, window_.first(), count, n);
    computeWindowRecords(window_.reset(first, count, calcFields_));
}

// Swallows any exception from resync for callers already handling another error. If
// calculateRecord throws part way, the rest of the window stays uncomputed.
void ClientDataSet::resyncQuietly() noexcept {
    try {
        resync();
    } catch (...) {
        // the error that led here is the one to report
    }
}

// Expects a non-empty set and a valid recordIndex, which moveBy ensures by clamping and by calling
// only when it moved.
void ClientDataSet::scrollTo(int recordIndex) {
    const int before = window_.first();
    const int n = recordCount();
    const int count = std::min(bufferCount_, n);
    // current_ changes before the window is placed, because place is given the new current record.
    current_ = recordIndex;
    const int first = RecordWindow::place(current_, before, count, n);
    // moveTo is given the old window's placement, and only the records whose indexes it returns
    // are computed.
    computeWindowRecords(window_.moveTo(first, count, calcFields_));
    // The scroll event carries how far the window's first record moved: from 5 to 7 gives 2, and 0
    // when only the cursor moved inside the window.
    notify(DataEvent::DataSetScroll, nullptr, first - before);
}

// The window size is the largest buffer count any listener asks for, never below 1; with no
// listeners it is 1.
void ClientDataSet::updateBufferCount() {
    const BusyScope busy(busy_, false);
    int count = 1;
    for (const DataSetListener* source : sources_) {
        count = std::max(count, source->maxBufferCount());
    }
    // An unchanged size does no work and sends no event.
    if (count == bufferCount_) {
        return;
    }
    bufferCount_ = count;
    // An inactive or empty set only stores the size, which the next resync uses.
    if (!active() || rows_.empty()) {
        return;
    }
    const int n = recordCount();
    const int shown = std::min(bufferCount_, n);
    const int first = RecordWindow::place(current_, window_.first(), shown, n);
    // The window is placed again at the new size, starting from its old first record, and
    // listeners get a full DataSetChange.
    computeWindowRecords(window_.moveTo(first, shown, calcFields_));
    notify(DataEvent::DataSetChange);
}

// Asks for the window to start at first. place decides the actual start from the current record,
// first and the sizes, and if that matches the window as it stands, nothing is computed or sent.
void ClientDataSet::placeWindow(int first) {
    if (!active() || rows_.empty()) {
        return;
    }
    const int n = recordCount();
    const int shown = std::min(bufferCount_, n);
    const int placed = RecordWindow::place(current_, first, shown, n);
    if (placed == window_.first() && shown == window_.count()) {
        return;
    }
    computeWindowRecords(window_.moveTo(placed, shown, calcFields_));
    notify(DataEvent::DataSetChange);
}

// ---- field access -------------------------------------------------------------------------

Value ClientDataSet::fieldValue(const Field& field) const {
    // A calculated field reads the handler's output vector during a calculation, otherwise the
    // current record's window slot. A current record outside the window gives null.
    if (field.calculated()) {
        if (state_ == DataSetState::CalcFields) {
            return calcValues_ ? (*calcValues_)[static_cast<std::size_t>(field.calcIndex_)]
                               : Value();
        }
        if (current_ < 0 || !window_.contains(current_)) {
            return Value();
        }
        return window_.calc(current_)[static_cast<std::size_t>(field.calcIndex_)];
    }
    const int column = field.columnIndex_;
    if (column < 0) {
        return Value();
    }
    // A stored field reads the row being calculated in CalcFields, the edit buffer in Edit or
    // Insert, and the stored row in Browse. It gives null when the set is inactive or has no
    // current record.
    switch (state_) {
        case DataSetState::CalcFields:
            return calcRow_ ? calcRow_->get(static_cast<std::size_t>(column)) : Value();
        case DataSetState::Edit:
        case DataSetState::Insert:
            return editBuffer_[static_cast<std::size_t>(column)];
        case DataSetState::Browse:
            return current_ >= 0 ? rows_[static_cast<std::size_t>(current_)].values.get(
                                       static_cast<std::size_t>(column))
                                 : Value();
        case DataSetState::Inactive:
            break;
    }
    return Value();
}

// Writes are accepted in three cases: a calculated field during a calculation, a calculated field
// in Edit or Insert, and a stored, writable field in Edit or Insert.
void ClientDataSet::setFieldValue(Field& field, Value value) {
    const BusyScope busy(busy_, false);
    // During CalcFields only the handler's calculated outputs may be set. A stored field, or a
    // calculation with no output vector, throws.
    if (state_ == DataSetState::CalcFields) {
        if (!field.calculated() || calcValues_ == nullptr) {
            throw Error("Field '" + field.displayName() + "' cannot be modified");
        }
        (*calcValues_)[static_cast<std::size_t>(field.calcIndex_)] = std::move(value);
        return;
    }
    // Browse and inactive states go to fail with this message.
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        fail("Dataset not in edit or insert mode");
    }
    if (field.calculated()) {
        // No further computation: setting a calculated field cannot call the handler again.
        if (window_.contains(current_)) {
            window_.calc(current_)[static_cast<std::size_t>(field.calcIndex_)] = std::move(value);
        }
        // Listeners get FieldChange even when the current record is outside the window and the
        // value was not kept.
        notify(DataEvent::FieldChange, &field);
        return;
    }
    // This check applies only to stored fields, since calculated fields were handled above.
    if (field.readOnly()) {
        throw Error("Field '" + field.displayName() + "' cannot be modified");
    }
    // A stored field with no column has nowhere to go and is ignored, with no error and no event.
    if (field.columnIndex_ < 0) {
        return;
    }
    editBuffer_[static_cast<std::size_t>(field.columnIndex_)] = std::move(value);
    // modified_ is set before recomputing, so the record counts as changed even if
    // calculateCurrent throws.
    modified_ = true;
    // Calculated fields are recomputed from the updated edit buffer before listeners hear of the
    // change, so they read fresh values.
    calculateCurrent();
    notify(DataEvent::FieldChange, &field);
}

// Reads any record by index. Calculated fields come only from the window and are null outside it,
// with no computation. Stored fields of the current record come from the edit buffer when that
// buffer is non-empty, else from the stored row.
Value ClientDataSet::valueAt(int recordIndex, const Field& field) const {
    if (!active() || recordIndex < 0 || recordIndex >= recordCount()) {
        return Value();
    }
    if (field.calculated()) {
        return window_.contains(recordIndex)
                   ? window_.calc(recordIndex)[static_cast<std::size_t>(field.calcIndex_)]
                   : Value();
    }
    const int column = field.columnIndex_;
    if (column < 0) {
        return Value();
    }
    if (recordIndex == current_ && !editBuffer_.empty()) {
        return editBuffer_[static_cast<std::size_t>(column)];
    }
    return rows_[static_cast<std::size_t>(recordIndex)].values.get(
        static_cast<std::size_t>(column));
}

// Gives 0 for an index outside the set.
std::uint32_t ClientDataSet::rowIdAt(int recordIndex) const {
    if (recordIndex < 0 || recordIndex >= recordCount()) {
        return 0;
    }
    return rows_[static_cast<std::size_t>(recordIndex)].id;
}

// Scans the whole change log for the row's id on every call.
bool ClientDataSet::hasPendingChange(int recordIndex) const {
    if (recordIndex < 0 || recordIndex >= recordCount()) {
        return false;
    }
    const std::uint32_t id = rows_[static_cast<std::size_t>(recordIndex)].id;
    const std::vector<Change>& changes = log_.changes();
    return std::any_of(changes.begin(), changes.end(),
                       [id](const Change& c) { return c.rowId == id; });
}

// Merges rows read back from the database, matched by the text of the key field. Matching rows are
// replaced, unknown keys are inserted in key order, and keys in gone are removed. Rows the user is
// busy with are not touched, and their keys are returned.
std::vector<std::string> ClientDataSet::takeCommitted(const Field& key,
                                                      const std::vector<std::vector<Value>>& rows,
                                                      const std::vector<std::string>& gone) {
    std::vector<std::string> leftAlone;
    if (!active() || key.columnIndex_ < 0) {
        return leftAlone;
    }
    const auto column = static_cast<std::size_t>(key.columnIndex_);
    // Rows the user is working on: the edit, the new row, every pending change. A pending delete
    // or change of key still stands for the database's row of the old key: that row is not
    // brought back (or shown twice) while the change waits to be written.
    std::unordered_set<std::uint32_t> busyRows;
    std::unordered_set<std::string> heldKeys;
    for (const Change& c : log_.changes()) {
        busyRows.insert(c.rowId);
        // A change with empty old values holds no key.
        if (!c.oldValues.empty()) {
            heldKeys.emplace(c.oldValues.textAt(column));
        }
    }
    // The record under edit or insert counts as busy too.
    if ((state_ == DataSetState::Edit || state_ == DataSetState::Insert) && current_ >= 0) {
        busyRows.insert(rows_[static_cast<std::size_t>(current_)].id);
    }
    // Ids are taken now because indexes shift once rows leave or arrive; 0 stands for no row.
    const auto idAt = [this](int index) {
        return index >= 0 && index < recordCount() ? rows_[static_cast<std::size_t>(index)].id : 0;
    };
    const std::uint32_t currentId = idAt(current_);
    const std::uint32_t firstId = idAt(window_.first());
    // Maps key text to index. With duplicate keys the first row wins, so only that row can be
    // replaced or removed.
    std::unordered_map<std::string, std::size_t> byKey;
    byKey.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        byKey.emplace(std::string(rows_[i].values.textAt(column)), i);
    }

    // Changed rows in place, gone rows marked.
    bool changed = false;
    std::vector<const std::vector<Value>*> newRows;
    for (const auto& row : rows) {
        // A row too short for the key column, or one with a non-text key, is matched under the
        // empty key.
        const std::string k =
            column < row.size() && row[column].isText() ? row[column].bytes() : "";
        const auto at = byKey.find(k);
        // A held key is left alone when no local row has it, since it would come back, or when its
        // row is busy. A held key on an idle row is still replaced in place.
        if (heldKeys.count(k) != 0 &&
            (at == byKey.end() || busyRows.count(rows_[at->second].id) != 0)) {
            leftAlone.push_back(k);
        } else if (at == byKey.end()) {
            newRows.push_back(&row);
        } else if (busyRows.count(rows_[at->second].id) != 0) {
            leftAlone.push_back(k);
        } else {
            // The replacement keeps the row's id and position.
            rows_[at->second].values = PackedRow::pack(row);
            changed = true;
        }
    }
    std::unordered_set<std::uint32_t> leaving;
    for (const std::string& k : gone) {
        const auto at = byKey.find(k);
        // A gone key that is not in the set is skipped and not reported.
        if (at == byKey.end()) {
            continue;
        }
        if (busyRows.count(rows_[at->second].id) != 0) {
            leftAlone.push_back(k);
        } else {
            leaving.insert(rows_[at->second].id);
        }
    }
    // Where the cursor and the window go when their row leaves: the next row that stays, else the
    // last one.
    const auto survivor = [&](std::uint32_t id) {
        // An id that is no longer present, or one that stays, is its own survivor. A leaving row
        // passes on to the next staying row after it, else the one before, else 0. For rows a b c
        // with b and c leaving, b's survivor is a.
        const int at = rowIndexOf(id);
        if (at < 0 || leaving.count(id) == 0) {
            return id;
        }
        for (int i = at + 1; i < recordCount(); ++i) {
            if (leaving.count(rows_[static_cast<std::size_t>(i)].id) == 0) {
                return rows_[static_cast<std::size_t>(i)].id;
            }
        }
        for (int i = at - 1; i >= 0; --i) {
            if (leaving.count(rows_[static_cast<std::size_t>(i)].id) == 0) {
                return rows_[static_cast<std::size_t>(i)].id;
            }
        }
        return std::uint32_t(0);
    };
    // Both survivors are found before the erase, while indexes still match the rows the ids name.
    const std::uint32_t newCurrentId = survivor(currentId);
    const std::uint32_t newFirstId = survivor(firstId);
    if (!leaving.empty()) {
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                                   [&](const StoredRow& r) { return leaving.count(r.id) != 0; }),
                    rows_.end());
    }
    // New rows in key order.
    for (const std::vector<Value>* row : newRows) {
        const std::string k = (*row)[column].isText() ? (*row)[column].bytes() : "";
        // Each new row goes before the first row whose key text is greater, so after any equal
        // keys. This keeps key order only if rows_ already has it.
        const auto place = std::find_if(rows_.begin(), rows_.end(), [&](const StoredRow& r) {
            return r.values.textAt(column) > std::string_view(k);
        });
        // Each new row takes a fresh id from nextRowId_.
        rows_.insert(place, StoredRow{PackedRow::pack(*row), nextRowId_++});
    }
    if (!changed && leaving.empty() && newRows.empty()) {
        return leftAlone;  // nothing taken in
    }

    const bool wasBof = bof_;
    const bool wasEof = eof_;
    // The cursor is found again by id, since removals and insertions moved its index.
    current_ = rowIndexOf(newCurrentId);
    if (state_ == DataSetState::Insert) {
        // insertIndex_ follows the inserted record to its new index, so calculateRecord still
        // skips it.
        insertIndex_ = current_;
    }
    // A lost cursor falls back to the first row, or to -1 when the set is empty.
    if (rows_.empty() || current_ < 0) {
        current_ = rows_.empty() ? -1 : 0;
    }
    // bof_ and eof_ carry over only if the cursor still sits at that end; an empty set sets both.
    bof_ = rows_.empty() || (wasBof && current_ == 0);
    eof_ = rows_.empty() || (wasEof && current_ == recordCount() - 1);
    if (rows_.empty()) {
        window_.clear();
    } else {
        const int n = recordCount();
        const int count = std::min(bufferCount_, n);
        // The window tries to start at its old first row, or the row that took its place; an
        // unknown id gives index 0.
        const int preferred = std::max(rowIndexOf(newFirstId), 0);
        computeWindowRecords(
            window_.reset(RecordWindow::place(current_, preferred, count, n), count, calcFields_));
    }
    // Listeners get one DataSetChange for the whole merge.
    notify(DataEvent::DataSetChange);
    return leftAlone;
}

}  // namespace plusitem::db
