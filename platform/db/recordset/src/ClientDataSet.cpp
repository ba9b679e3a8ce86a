/*
 * Holds a client record set's rows in memory. open and Refresh load them from a provider looked up
 * by name, bindFields ties each data field to a packet column, and takeRows gives each row a fresh
 * id. After each load, resync rebuilds the window of buffered records. Listeners registered as
 * data sources are told of every state change and data event. Failures are thrown as Error with
 * the set's name in front. While destroying_ is set, notifications and handlers are silenced.
 */
#include "plusitem/db/ClientDataSet.h"

#include <algorithm>

#include "plusitem/db/DataSetProvider.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/TypeNames.h"

namespace plusitem::db {

namespace {

// Compares byte by byte through toupper, so the names must have the same length.
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// A string field binds to either text column type and a float field to either floating column
// type; every other pairing returns false, and bindFields then refuses the field.
bool compatible(FieldType field, DataType column) {
    switch (field) {
        case FieldType::String:
            return column == DataType::Text || column == DataType::FixedText;
        case FieldType::Float:
            return column == DataType::Double || column == DataType::Float;
    }
    return false;
}

}  // namespace

ClientDataSet::ClientDataSet(std::string name) : name_(std::move(name)) {}

ClientDataSet::~ClientDataSet() {
    // Set first, so that close's setState reaches no listener and removeListener calls made during
    // teardown skip updateBufferCount.
    destroying_ = true;
    close();
    // Iterates over a copy, because a listener may remove itself from sources_ while being told.
    const std::vector<DataSetListener*> sources = sources_;
    for (DataSetListener* source : sources) {
        source->dataSetDestroyed();
    }
}

// ---- settings, fields, data sources ------------------------------------------------------

Field& ClientDataSet::addField(FieldDef def) {
    // Fields are fixed while the set is open, because bindFields runs only when rows are loaded.
    if (active()) {
        fail("Cannot perform this operation on an open dataset");
    }
    const bool calculated = def.kind == FieldKind::Calculated;
    fields_.push_back(
        std::make_unique<Field>(*this, static_cast<FieldHost&>(*this), std::move(def)));
    if (calculated) {
        // Calculated fields get consecutive slots from 0 in each record's calculated values; the
        // third calculated field added gets slot 2.
        fields_.back()->calcIndex_ = calcFields_++;
    }
    return *fields_.back();
}

Field* ClientDataSet::findField(const std::string& name) const {
    for (const auto& f : fields_) {
        if (sameName(f->fieldName(), name)) {
            return f.get();
        }
    }
    return nullptr;
}

void ClientDataSet::addListener(DataSetListener* source) {
    // Adding the same listener twice keeps one entry, but the buffer count is recomputed either
    // way.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
        sources_.push_back(source);
    }
    updateBufferCount();
}

void ClientDataSet::removeListener(DataSetListener* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
    // During destruction the set is half torn down, so the buffer count is left alone.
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
    const std::vector<DataSetListener*> sources = sources_;
    for (DataSetListener* source : sources) {
        source->updateState();
    }
}

void ClientDataSet::notify(DataEvent event, Field* field, int distance) {
    if (destroying_) {
        return;
    }
    const std::vector<DataSetListener*> sources = sources_;
    for (DataSetListener* source : sources) {
        source->dataEvent(event, field, distance);
    }
}

void ClientDataSet::runHandler(const Handler& handler) {
    if (handler && !destroying_) {
        handler(*this);
    }
}

DataSetProvider& ClientDataSet::provider() const {
    // The provider is looked up again on every call; a missing lookup function or an unknown name
    // fails.
    DataSetProvider* p = providerLookup_ ? providerLookup_(providerName_) : nullptr;
    if (p == nullptr) {
        fail("Missing data provider or data packet");
    }
    return *p;
}

// Ends an edit before an operation that needs browse: posted when modified, else cancelled.
void ClientDataSet::checkBrowseMode() {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        // This event lets controls write pending input into the edit buffer before modified_
        // decides between Post and Cancel.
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
    // Uses two passes. The first computes every binding and throws on a missing or mismatched
    // column before any field is touched, so a refused packet leaves the fields bound as they
    // were. Calculated fields keep index -1.
    std::vector<int> index(fields_.size(), -1);
    std::vector<int> size(fields_.size(), 0);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& f = *fields_[i];
        size[i] = f.def_.size;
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
        // A field sized 40 on a column of 20 takes 20. A column size of 0 leaves the field's own
        // size.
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
    bindFields(packet.columns);
    columns_ = std::move(packet.columns);
    rows_.clear();
    rows_.shrink_to_fit();  // a reload's rows take exactly their room too
    rows_.reserve(packet.rows.size());
    for (PackedRow& row : packet.rows) {
        // Ids come from a counter that only grows, so no id is reused across reloads.
        rows_.push_back(StoredRow{std::move(row), nextRowId_++});
    }
    rowStorage_ = std::move(packet.storage);  // after the rows that borrowed from the old one
    // Any pending entries referred to the replaced rows' ids, so they are discarded.
    log_.clear();
}

void ClientDataSet::open() {
    const BusyScope busy(busy_, false);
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
    // The buffer count is the largest maxBufferCount of any listener, and at least 1.
    int count = 1;
    for (const DataSetListener* source : sources_) {
        count = std::max(count, source->maxBufferCount());
    }
    bufferCount_ = count;
    try {
        window_.clear();
        resync();
    } catch (...) {
        // A failed first resync leaves the set empty, and Browse is never set, so the open does
        // not take effect.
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
    if (!active()) {
        return;
    }
    // Pending changes are discarded, not written.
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
    destroying_ = true;
}

// ---- refreshing --------------------------------------------------------------------------

void ClientDataSet::Refresh() {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    if (resolver_ != nullptr && !log_.empty()) {
        ApplyUpdates(0);  // each refused change is settled; going back stops the refresh here
    }
    try {
        // Reached with entries left only when there is no resolver, or when the write left some
        // changes without throwing.
        if (!log_.empty()) {
            fail("Must apply updates before refreshing data");
        }
        // The position is kept by index. Standing on record 7 when the reload returns 5 rows lands
        // on record 4.
        const int position = current_;
        const bool wasEmpty = rows_.empty();
        runHandler(beforeRefresh_);
        takeRows(provider().getRecords());
        if (rows_.empty()) {
            current_ = -1;
            bof_ = eof_ = true;
        } else {
            current_ = std::clamp(position, 0, recordCount() - 1);
            // Otherwise bof_ and eof_ keep their values from before the reload.
            if (wasEmpty) {
                bof_ = true;
                eof_ = false;
            }
        }
    } catch (...) {
        // The failure handler runs and the window is rebuilt without throwing before the original
        // exception goes on.
        if (onRefreshFailed_) {
            onRefreshFailed_(*this);
        }
        resyncQuietly();
        throw;
    }
    resync();
    notify(DataEvent::DataSetChange);
    runHandler(afterRefresh_);
}

}  // namespace plusitem::db
