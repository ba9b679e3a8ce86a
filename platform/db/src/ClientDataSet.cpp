/*
 * Holds a table's rows in memory, loaded from a provider that is looked up by name, and gives each
 * row a numeric id. Fields are added while the dataset is closed and are bound to columns by name
 * when it opens. Edits go through an edit buffer in Edit or Insert state. Each post or delete is
 * recorded in a change log, which ApplyUpdates sends back through the provider; refused changes
 * are settled with a resolver and the rest is sent again. A RecordWindow holds calculated values
 * for the records shown around the current one, sized by the largest buffer count among the data
 * sources. Every state change and event is passed to each registered data source.
 */
#include "plusitem/db/ClientDataSet.h"

#include <algorithm>

#include "plusitem/db/DataSetProvider.h"
#include "plusitem/db/DataSource.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/TypeNames.h"

namespace plusitem::db {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    // The four-iterator std::equal also requires equal lengths, so "ID" matches "id" but not
    // "ids".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

bool compatible(FieldType field, DataType column) {
    // Field types other than these two are compatible with no column type.
    switch (field) {
        case FieldType::String:
            return column == DataType::Text || column == DataType::FixedText;
        case FieldType::Float:
            return column == DataType::Double || column == DataType::Float;
    }
    return false;
}

// A message as the write-through leaves it: without trailing periods, blanks and line breaks.
std::string trimmedMessage(std::string text) {
    // Example: "Row changed. \r\n" becomes "Row changed".
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\r' ||
                             text.back() == '\n' || text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

// The brief CalcFields state while one record's calculated fields are computed; restores the
// state it found, also when the handler fails.
class ClientDataSet::TempState {
  public:
    // Saves the state, row and values pointers before pointing them at the record being computed.
    // A nested use therefore gives back the outer ones.
    TempState(ClientDataSet& ds, const PackedRow* row, std::vector<Value>* calc)
        : ds_(ds), state_(ds.state_), row_(ds.calcRow_), calc_(ds.calcValues_) {
        ds_.state_ = DataSetState::CalcFields;
        ds_.calcRow_ = row;
        ds_.calcValues_ = calc;
    }
    ~TempState() {
        ds_.state_ = state_;
        ds_.calcRow_ = row_;
        ds_.calcValues_ = calc_;
    }
    // Not copyable, so the saved state is restored exactly once.
    TempState(const TempState&) = delete;
    TempState& operator=(const TempState&) = delete;

  private:
    ClientDataSet& ds_;
    DataSetState state_;
    const PackedRow* row_;
    std::vector<Value>* calc_;
};

ClientDataSet::ClientDataSet(std::string name) : name_(std::move(name)) {}

ClientDataSet::~ClientDataSet() {
    // Set first, so that close and setState below neither notify sources nor recount buffers.
    // Afterwards each source is detached and left inactive.
    destroying_ = true;
    close();
    for (DataSource* source : sources_) {
        source->dataSet_ = nullptr;
        source->state_ = DataSetState::Inactive;
    }
}

// ---- settings, fields, data sources ------------------------------------------------------

Field& ClientDataSet::addField(FieldDef def) {
    if (active()) {
        fail("Cannot perform this operation on an open dataset");
    }
    // Calculated fields get consecutive calcIndex_ values from 0, in the order they are added.
    // These index every calculated-values vector the window holds.
    const bool calculated = def.kind == FieldKind::Calculated;
    fields_.push_back(std::make_unique<Field>(*this, std::move(def)));
    if (calculated) {
        fields_.back()->calcIndex_ = calcFields_++;
    }
    return *fields_.back();
}

Field* ClientDataSet::findField(const std::string& name) const {
    for (const auto& f : fields_) {
        // The first field whose name matches, ignoring case, wins. No match gives nullptr.
        if (sameName(f->fieldName(), name)) {
            return f.get();
        }
    }
    return nullptr;
}

void ClientDataSet::addDataSource(DataSource* source) {
    // Adding a source twice keeps one entry, but the buffer count is recomputed either way.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
        sources_.push_back(source);
    }
    updateBufferCount();
}

void ClientDataSet::removeDataSource(DataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
    // During destruction the window is not resized for the sources that remain.
    if (!destroying_) {
        updateBufferCount();
    }
}

void ClientDataSet::fieldLayoutChanged() {
    if (active()) {
        notify(DataEvent::LayoutChange);
    }
}

// ---- checks and reports ------------------------------------------------------------------

void ClientDataSet::fail(const std::string& message) const {
    // Every message is prefixed with the dataset name, as in "orders: Cannot modify a read-only
    // dataset".
    throw Error(name_ + ": " + message);
}

void ClientDataSet::checkActive() const {
    if (!active()) {
        fail("Cannot perform this operation on a closed dataset");
    }
}

void ClientDataSet::checkCanModify() const {
    if (!canModify()) {
        fail("Cannot modify a read-only dataset");
    }
}

void ClientDataSet::setState(DataSetState state) {
    state_ = state;
    if (destroying_) {
        return;
    }
    // A copy is walked, so a source that adds or removes itself in updateState does not disturb
    // the loop.
    const std::vector<DataSource*> sources = sources_;
    for (DataSource* source : sources) {
        source->updateState();
    }
}

void ClientDataSet::notify(DataEvent event, Field* field, int distance) {
    if (destroying_) {
        return;
    }
    // Copied for the same reason as in setState. distance is passed on only as given; scrollTo
    // uses it for the window's shift.
    const std::vector<DataSource*> sources = sources_;
    for (DataSource* source : sources) {
        source->dataEvent(event, field, distance);
    }
}

void ClientDataSet::runHandler(const Handler& handler) {
    // An empty handler is skipped, and no handler runs while the dataset is being destroyed.
    if (handler && !destroying_) {
        handler(*this);
    }
}

DataSetProvider& ClientDataSet::provider() const {
    // Fails both when no lookup is set and when the lookup finds no provider under providerName_.
    DataSetProvider* p = providerLookup_ ? providerLookup_(providerName_) : nullptr;
    if (p == nullptr) {
        fail("Missing data provider or data packet");
    }
    return *p;
}

// Ends an edit before an operation that needs browse: posted when modified, else cancelled.
void ClientDataSet::checkBrowseMode() {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        // Sources hear UpdateRecord before modified_ is read, so whatever they store in fields at
        // that point decides between Post and Cancel.
        notify(DataEvent::UpdateRecord);
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

// ---- opening and closing ------------------------------------------------------------------

void ClientDataSet::bindFields(const std::vector<ColumnInfo>& columns) {
    // Results go into these locals and are written to the fields only after every field has bound.
    // A missing column or a type mismatch therefore throws with every field's earlier binding
    // intact.
    std::vector<int> index(fields_.size(), -1);
    std::vector<int> size(fields_.size(), 0);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& f = *fields_[i];
        size[i] = f.def_.size;
        // Calculated fields keep columnIndex_ -1, so data access treats them as unbound.
        if (f.calculated()) {
            continue;
        }
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const ColumnInfo& c) {
            return sameName(c.name, f.fieldName());
        });
        if (column == columns.end()) {
            throw Error("Field '" + f.displayName() + "' not found");
        }
        if (!compatible(f.dataType(), column->type)) {
            throw Error("Type mismatch for field '" + f.displayName() + "', expecting: " +
                        TypeNames::field(f.dataType()) + " actual: " + TypeNames::column(*column));
        }
        index[i] = static_cast<int>(column - columns.begin());
        // Example: a string field of size 50 on a column of size 20 takes 20. A column reporting
        // size 0 leaves the field's size as it is.
        if (f.dataType() == FieldType::String && column->size > 0 && column->size < size[i]) {
            size[i] = column->size;  // a narrower column: the field takes its width
        }
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->columnIndex_ = index[i];
        fields_[i]->size_ = size[i];
    }
}

void ClientDataSet::takeRows(DataPacket packet) {
    // Binding comes first, so a packet whose columns don't fit throws before the current rows are
    // touched.
    bindFields(packet.columns);
    columns_ = std::move(packet.columns);
    rows_.clear();
    rows_.shrink_to_fit();  // a reload's rows take exactly their room too
    rows_.reserve(packet.rows.size());
    for (PackedRow& row : packet.rows) {
        // nextRowId_ is not reset on reload, so ids given out by earlier loads are not given out
        // again.
        rows_.push_back(StoredRow{std::move(row), nextRowId_++});
    }
    rowStorage_ = std::move(packet.storage);  // after the rows that borrowed from the old one
    // The log described changes to the rows just replaced, so it goes with them.
    log_.clear();
}

void ClientDataSet::open() {
    const BusyScope busy(busy_, false);
    // Opening an open dataset does nothing.
    if (active()) {
        return;
    }
    takeRows(provider().getRecords());
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    editBuffer_.clear();
    modified_ = false;
    insertIndex_ = -1;
    // The window is as tall as the tallest source asks, and at least one record.
    int count = 1;
    for (const DataSource* source : sources_) {
        count = std::max(count, source->maxBufferCount());
    }
    bufferCount_ = count;
    try {
        window_.clear();
        resync();
    } catch (...) {
        rows_.clear();
        rowStorage_.clear();
        window_.clear();
        current_ = -1;
        eof_ = true;
        throw;
    }
    setState(DataSetState::Browse);
}

void ClientDataSet::close() {
    // Closing a closed dataset does nothing. Otherwise every row, change and edit is dropped, and
    // sources hear Inactive.
    if (!active()) {
        return;
    }
    rows_.clear();
    rowStorage_.clear();
    log_.clear();
    editBuffer_.clear();
    window_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    insertIndex_ = -1;
    setState(DataSetState::Inactive);
}

void ClientDataSet::setDestroying() {
    // From here on no notification, state broadcast or handler reaches the outside.
    destroying_ = true;
}

// ---- the window ---------------------------------------------------------------------------

void ClientDataSet::calculateRecord(int recordIndex) {
    if (calcFields_ == 0) {
        return;
    }
    // The current record being edited is computed from its edit buffer, not from its stored row.
    if (recordIndex == current_ &&
        (state_ == DataSetState::Edit || state_ == DataSetState::Insert)) {
        calculateCurrent();
        return;
    }
    // recordIndex must lie inside the window, because its slot is written. The slot is blanked
    // first, so the record being inserted, or a dataset without a handler, shows nulls.
    std::vector<Value>& calc = window_.calc(recordIndex);
    calc.assign(static_cast<std::size_t>(calcFields_), Value());
    if (recordIndex == insertIndex_ || !onCalcFields_ || destroying_) {
        return;
    }
    // While the handler runs, fieldValue reads data fields from this stored row and calculated
    // fields from this slot.
    TempState calcState(*this, &rows_[static_cast<std::size_t>(recordIndex)].values, &calc);
    onCalcFields_(*this);
}

// The current record in edit or insert, computed in that state from its edit buffer.
void ClientDataSet::calculateCurrent() {
    // The handler runs in Edit or Insert state, so data fields read from the edit buffer. Values
    // it sets on calculated fields go into the current record's window slot through setFieldValue.
    if (calcFields_ == 0 || current_ < 0 || !window_.contains(current_)) {
        return;
    }
    window_.calc(current_).assign(static_cast<std::size_t>(calcFields_), Value());
    runHandler(onCalcFields_);
}

void ClientDataSet::computeWindowRecords(const std::vector<int>& recordIndexes) {
    for (const int r : recordIndexes) {
        calculateRecord(r);
    }
}

// Re-reads the window around the current record: every record in it is computed anew.
void ClientDataSet::resync() {
    if (rows_.empty()) {
        window_.clear();
        return;
    }
    // Example: 3 records and a buffer count of 10 give a window of 3 starting at 0. Otherwise
    // place keeps the previous first where the current record still fits.
    const int n = recordCount();
    const int count = std::min(bufferCount_, n);
    const int first = RecordWindow::place(current_, window_.first(), count, n);
    // reset blanks every slot, so every record in the window is computed again.
    computeWindowRecords(window_.reset(first, count, calcFields_));
}

void ClientDataSet::resyncQuietly() noexcept {
    try {
        resync();
    } catch (...) {
        // the error that led here is the one to report
    }
}

void ClientDataSet::scrollTo(int recordIndex) {
    const int before = window_.first();
    const int n = recordCount();
    const int count = std::min(bufferCount_, n);
    current_ = recordIndex;
    const int first = RecordWindow::place(current_, before, count, n);
    // moveTo keeps the values of records that stay in view. The scroll event carries the window's
    // shift: from first 6 to first 7 it is 1, and 0 when the window stays put.
    computeWindowRecords(window_.moveTo(first, count, calcFields_));
    notify(DataEvent::DataSetScroll, nullptr, first - before);
}

void ClientDataSet::updateBufferCount() {
    const BusyScope busy(busy_, false);
    int count = 1;
    for (const DataSource* source : sources_) {
        count = std::max(count, source->maxBufferCount());
    }
    // An unchanged count needs no work. A closed or empty dataset only stores the new count, and
    // open or resync uses it later.
    if (count == bufferCount_) {
        return;
    }
    bufferCount_ = count;
    if (!active() || rows_.empty()) {
        return;
    }
    const int n = recordCount();
    const int shown = std::min(bufferCount_, n);
    const int first = RecordWindow::place(current_, window_.first(), shown, n);
    computeWindowRecords(window_.moveTo(first, shown, calcFields_));
    notify(DataEvent::DataSetChange);
}

void ClientDataSet::placeWindow(int first) {
    if (!active() || rows_.empty()) {
        return;
    }
    const int n = recordCount();
    const int shown = std::min(bufferCount_, n);
    const int placed = RecordWindow::place(current_, first, shown, n);
    // No event when the clamped window is the one already shown.
    if (placed == window_.first() && shown == window_.count()) {
        return;
    }
    computeWindowRecords(window_.moveTo(placed, shown, calcFields_));
    notify(DataEvent::DataSetChange);
}

// ---- field access -------------------------------------------------------------------------

Value ClientDataSet::fieldValue(const Field& field) const {
    if (field.calculated()) {
        // While a record is being computed, calculated fields come from that record's vector.
        // Otherwise they come from the current record's slot, or are null outside the window.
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
    // Data fields come from the stored row being computed, from the edit buffer while editing, or
    // from the current stored row in Browse. They are null when closed or with no current record.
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

void ClientDataSet::setFieldValue(Field& field, Value value) {
    const BusyScope busy(busy_, false);
    if (state_ == DataSetState::CalcFields) {
        // Inside the calculation handler, only calculated fields may be set, and only into the
        // vector of the record being computed.
        if (!field.calculated() || calcValues_ == nullptr) {
            throw Error("Field '" + field.displayName() + "' cannot be modified");
        }
        (*calcValues_)[static_cast<std::size_t>(field.calcIndex_)] = std::move(value);
        return;
    }
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        fail("Dataset not in edit or insert mode");
    }
    // Writing a calculated field does not set modified_, so it alone does not make checkBrowseMode
    // post.
    if (field.calculated()) {
        // No further computation: setting a calculated field cannot call the handler again.
        if (window_.contains(current_)) {
            window_.calc(current_)[static_cast<std::size_t>(field.calcIndex_)] = std::move(value);
        }
        notify(DataEvent::FieldChange, &field);
        return;
    }
    if (field.readOnly()) {
        throw Error("Field '" + field.displayName() + "' cannot be modified");
    }
    // An unbound data field takes the value silently and sends no event.
    if (field.columnIndex_ < 0) {
        return;
    }
    editBuffer_[static_cast<std::size_t>(field.columnIndex_)] = std::move(value);
    modified_ = true;
    // Calculated fields are recomputed from the changed buffer before sources hear of the change.
    calculateCurrent();
    notify(DataEvent::FieldChange, &field);
}

Value ClientDataSet::valueAt(int recordIndex, const Field& field) const {
    if (!active() || recordIndex < 0 || recordIndex >= recordCount()) {
        return Value();
    }
    if (field.calculated()) {
        // Calculated values exist only for records in the window; others read as null.
        return window_.contains(recordIndex)
                   ? window_.calc(recordIndex)[static_cast<std::size_t>(field.calcIndex_)]
                   : Value();
    }
    const int column = field.columnIndex_;
    if (column < 0) {
        return Value();
    }
    // The current record shows its unposted edit, both in Edit and in Insert.
    if (recordIndex == current_ && !editBuffer_.empty()) {
        return editBuffer_[static_cast<std::size_t>(column)];
    }
    return rows_[static_cast<std::size_t>(recordIndex)].values.get(
        static_cast<std::size_t>(column));
}

// ---- moving -------------------------------------------------------------------------------

void ClientDataSet::First() {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    // eof_ is cleared only when the position changes. With a single row, First keeps eof_ true,
    // because that row is also the last.
    if (current_ != 0) {
        eof_ = false;
    }
    current_ = 0;
    bof_ = true;
    resync();
    notify(DataEvent::DataSetChange);
}

void ClientDataSet::Last() {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    const int last = recordCount() - 1;
    // Likewise bof_ stays true when the only row is both first and last.
    if (current_ != last) {
        bof_ = false;
    }
    current_ = last;
    eof_ = true;
    resync();
    notify(DataEvent::DataSetChange);
}

int ClientDataSet::moveBy(int distance) {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    if (distance == 0) {
        return 0;
    }
    int moved = 0;
    if (!rows_.empty()) {
        // Example: at record 3 of 10, moveBy(10) reaches 9 and returns 6, with eof_ set. At record
        // 0, moveBy(-5) returns 0 and sets bof_.
        const int target = std::clamp(current_ + distance, 0, recordCount() - 1);
        moved = target - current_;
    }
    const bool flagsBefore[] = {bof_, eof_};
    if (moved != 0) {
        bof_ = eof_ = false;
    }
    if (moved != distance) {
        (distance > 0 ? eof_ : bof_) = true;  // could not move the whole way
    }
    if (moved != 0) {
        // When the move gets nowhere and bof_ and eof_ are unchanged, for instance a second step
        // past the end, no event is sent.
        scrollTo(current_ + moved);
    } else if (flagsBefore[0] != bof_ || flagsBefore[1] != eof_) {
        // A move that could not move still tells the controls that it reached the start or end.
        notify(DataEvent::DataSetScroll, nullptr, 0);
    }
    return moved;
}

// ---- editing ------------------------------------------------------------------------------

void ClientDataSet::Edit() {
    const BusyScope busy(busy_, false);
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        return;
    }
    // Editing an empty dataset starts an insert instead.
    if (rows_.empty()) {
        Insert();
        return;
    }
    checkCanModify();
    // Computed in Browse state, from the stored row, before the buffer exists.
    calculateRecord(current_);
    editBuffer_ = rows_[static_cast<std::size_t>(current_)].values.unpack();
    // Padding to the column count with nulls keeps editBuffer_[columnIndex_] in range for every
    // bound field, even if the stored row holds fewer values.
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
    const int before = current_;
    const bool bofBefore = bof_;
    const bool eofBefore = eof_;
    // Insert places the new row at the current record, or at 0 when there is none (current_ is
    // -1). Append places it after the last row.
    const int at = append ? recordCount() : std::max(current_, 0);
    // The new row gets an empty PackedRow and a fresh id. insertIndex_ marks it, so
    // calculateRecord leaves it blank while the window is filled.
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
        computeWindowRecords(window_.reset(n - count, count, calcFields_));
    } else {
        bof_ = eof_ = false;
        window_.insertRecord(at, bufferCount_, calcFields_);
    }
    // Insert is set before onNewRecord_, so the handler can set field defaults.
    setState(DataSetState::Insert);
    try {
        runHandler(onNewRecord_);
    } catch (...) {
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
    modified_ = false;  // the defaults alone are no change
    notify(DataEvent::DataSetChange);
}

void ClientDataSet::checkRequiredFields() {
    for (const auto& f : fields_) {
        // Only required, editable data fields are checked, and the first null one stops the post.
        if (f->required() && !f->readOnly() && f->kind() == FieldKind::Data && f->isNull()) {
            const std::vector<DataSource*> sources = sources_;
            for (DataSource* source : sources) {
                // Sources are offered the field until one takes the focus; then the error is
                // thrown.
                if (source->focusField(*f)) {
                    break;
                }
            }
            throw Error("Field '" + f->displayName() + "' must have a value");
        }
    }
}

void ClientDataSet::Post() {
    const BusyScope busy(busy_, false);
    // Sources hear UpdateRecord before the state check, so a post outside Edit or Insert still
    // notifies them before it fails.
    notify(DataEvent::UpdateRecord);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        fail("Dataset not in edit or insert mode");
    }
    notify(DataEvent::CheckBrowseMode);
    // A missing required value throws here, before anything is logged, so the dataset stays in
    // Edit or Insert.
    checkRequiredFields();
    StoredRow& row = rows_[static_cast<std::size_t>(current_)];
    PackedRow values = PackedRow::pack(editBuffer_);
    if (state_ == DataSetState::Insert) {
        // An insert is logged with its row id and new values. A modify keeps the row's previous
        // values too, and those become the old values that find the row when the log is written.
        log_.recordInsert(row.id, values);
        insertIndex_ = -1;
    } else {
        log_.recordModify(row.id, row.values, values);
    }
    row.values = std::move(values);
    editBuffer_.clear();
    modified_ = false;
    setState(DataSetState::Browse);
    resync();
    notify(DataEvent::DataSetChange);
    // afterPost_ runs last, after the dataset is back in Browse and sources have been told.
    runHandler(afterPost_);
}

void ClientDataSet::Cancel() {
    const BusyScope busy(busy_, false);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) {
        return;
    }
    notify(DataEvent::CheckBrowseMode);
    if (state_ == DataSetState::Insert) {
        rows_.erase(rows_.begin() + insertIndex_);
        // Example: an appended row at index 6 is cancelled, leaving 6 rows; current becomes min(6,
        // 5) = 5, the new last row.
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
    // Deleting the row being inserted only cancels it; nothing is logged.
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (rows_.empty()) {
        fail("Cannot perform this operation on an empty dataset");
    }
    checkCanModify();
    notify(DataEvent::CheckBrowseMode);
    const bool wasEdit = state_ == DataSetState::Edit;
    const auto at = static_cast<std::size_t>(current_);
    // The id of the following row (0 for the last row) lets a refused delete be put back where it
    // stood.
    log_.recordDelete(rows_[at].id, rows_[at].values, at + 1 < rows_.size() ? rows_[at + 1].id : 0);
    rows_.erase(rows_.begin() + current_);
    editBuffer_.clear();
    modified_ = false;
    if (rows_.empty()) {
        current_ = -1;
        bof_ = eof_ = true;
    } else {
        // The row after the deleted one becomes current, or the new last row when the last one was
        // deleted.
        current_ = std::min(current_, recordCount() - 1);  // the next row, or the new last
    }
    // In Edit the edit is dropped with the row. In Browse the state is left as it is.
    if (wasEdit) {
        setState(DataSetState::Browse);
    }
    resync();
    notify(DataEvent::DataSetChange);
    runHandler(afterDelete_);
}

void ClientDataSet::Refresh() {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    // With a resolver, pending changes are written first. A failure that stays, or an Abort when
    // the user goes back, ends the refresh before any reload.
    if (resolver_ != nullptr && !log_.empty()) {
        ApplyUpdates(0);  // each refused change is settled; going back stops the refresh here
    }
    try {
        // Without a resolver, or with changes still pending, the reload is refused.
        if (!log_.empty()) {
            fail("Must apply updates before refreshing data");
        }
        const int position = current_;
        const bool wasEmpty = rows_.empty();
        takeRows(provider().getRecords());
        if (rows_.empty()) {
            current_ = -1;
            bof_ = eof_ = true;
        } else {
            // The position is kept by index, clamped to the new row count. A dataset that was
            // empty starts at its first record.
            current_ = std::clamp(position, 0, recordCount() - 1);
            if (wasEmpty) {
                bof_ = true;
                eof_ = false;
            }
        }
    } catch (...) {
        // A failed reload keeps the old rows, since takeRows binds before replacing, and refreshes
        // the window before rethrowing.
        resyncQuietly();
        throw;
    }
    resync();
    notify(DataEvent::DataSetChange);
}

int ClientDataSet::ApplyUpdates(int maxErrors) {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    if (log_.empty()) {
        return 0;
    }
    std::optional<std::string> failure;
    try {
        // This method either returns 0 or throws: an Abort passes through as it is, and any other
        // failure surfaces as an Error with a trimmed message.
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
        // A failure that stays is thrown only after the window and sources show the rows as they
        // are now.
        throw Error(trimmedMessage(*failure));
    }
    return 0;
}

// Sends the change log until it is written or a failure stays; after a refused change is settled
// the rest is sent again. Returns the message of the failure that stays.
std::optional<std::string> ClientDataSet::writeChangeLog(int maxErrors) {
    for (;;) {
        // Each round sends the whole remaining log.
        const ApplyResult result = provider().applyUpdates(columns_, log_.changes(), maxErrors);
        if (result.errorCount == 0) {
            log_.clear();
            return std::nullopt;
        }
        std::optional<Change> refusedChange;
        if (result.refused) {
            // The refused change is copied before removeApplied, which changes the log that
            // result.refused->index refers to.
            refusedChange = log_.changes().at(result.refused->index);
        }
        log_.removeApplied(result.applied);
        // With no single refused change, or one that cannot be settled, the first error stays and
        // ends the loop.
        if (!refusedChange ||
            !settle(*refusedChange, *result.refused, trimmedMessage(result.firstError))) {
            return result.firstError;
        }
        // Settling the last change leaves nothing to send.
        if (log_.empty()) {
            return std::nullopt;
        }
    }
}

// True when the refused change is settled and the log may be sent again.
bool ClientDataSet::settle(const Change& change, const RefusedChange& refused,
                           const std::string& message) {
    // A delete refused because the row is gone already counts as done, without asking.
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
    // An insert has no loaded values and a delete has no new values, so those parts of the
    // conflict stay empty.
    if (change.kind != ChangeKind::Insert) {
        conflict.loaded = change.oldValues.unpack();
    }
    if (change.kind != ChangeKind::Delete) {
        conflict.mine = change.newValues.unpack();
    }
    conflict.current = refused.current;

    // The conflicting row, or where a deleted row stood, becomes current while the resolver is
    // asked.
    standOn(placeOf(change));
    if (busy_ != nullptr) {
        busy_->pause();  // no wait cursor over the question
    }
    ConflictAnswer answer = resolver_->resolve(conflict);
    // KeepMine is turned into GoBack when the conflict does not allow it.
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
            // Going back leaves the rest of the log unsent; ApplyUpdates rethrows this Abort.
            throw Abort();
    }
    return true;
}

void ClientDataSet::keepMine(const Change& change, const Conflict& conflict) {
    switch (conflict.reason) {
        case ConflictReason::Changed:
            // With no current database row to merge onto, or for an insert, the change is left as
            // it is and sent again.
            if (!conflict.current || change.kind == ChangeKind::Insert) {
                return;  // nothing to merge onto: sent again as it is
            }
            // Only the delete's old values change, so it finds the row as it is now.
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
                // The local row shows the merge. The change becomes a modify from the database's
                // values to the merge, or is dropped when the two are the same.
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
    // The database's version wins, so the change leaves the log whatever happens below.
    log_.drop(change.rowId);
    const int at = rowIndexOf(change.rowId);
    // A refused insert, or a row the database no longer holds, is removed locally too.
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
    // The row goes back in front of the row that followed it, or at the end when that row is gone
    // or it was last. It becomes current.
    const int into = following >= 0 ? following : recordCount();
    rows_.insert(rows_.begin() + into, StoredRow{PackedRow::pack(*current), change.rowId});
    current_ = into;
    bof_ = eof_ = false;
}

int ClientDataSet::rowIndexOf(std::uint32_t rowId) const {
    // Id 0 stands for no row, as Delete logs for the last row, so it never matches.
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
    // A row that is no longer held is placed at the row that followed it, or at the last row. An
    // empty dataset gives -1, and standOn then does nothing.
    if (rows_.empty()) {
        return -1;
    }
    // A deleted row stood before the row that followed it, or last.
    const int following = rowIndexOf(change.followingRowId);
    return following >= 0 ? following : recordCount() - 1;
}

void ClientDataSet::standOn(int recordIndex) {
    // A negative index or the current record changes nothing.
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
    // Example: with current 4, removing row 2 makes current 3, so it stays on the same record.
    // Removing the current last row clamps current to the new last row.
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
