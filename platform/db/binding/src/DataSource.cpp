// The data source, and the data link's calls to it: the two call each other by design.
#include "plusitem/db/DataSource.h"

#include <algorithm>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/DataLink.h"

namespace plusitem::db {

// The only argument is moved into name_; every other member keeps its in-class default, so a new
// source is enabled, has automatic edit on, and reads as inactive with no record set.
DataSource::DataSource(std::string name) : name_(std::move(name)) {}

DataSource::~DataSource() {
    // Set first so that nothing reported while the listener is removed reaches links or handlers;
    // each link forgets the source directly rather than through setDataSource, which would call
    // removeLink and erase from links_ while the loop walks it.
    destroying_ = true;
    for (DataLink* link : links_) {
        link->source_ = nullptr;
    }
    links_.clear();
    if (dataSet_ != nullptr) {
        dataSet_->removeListener(this);
    }
}

void DataSource::setDataSet(ClientDataSet* dataSet) {
    // The same record set, null included, changes nothing.
    if (dataSet == dataSet_) {
        return;
    }
    // Otherwise the listener moves from the old set to the new, and updateState reports the
    // result; a null set reads as Inactive.
    if (dataSet_ != nullptr) {
        dataSet_->removeListener(this);
    }
    dataSet_ = dataSet;
    if (dataSet_ != nullptr) {
        dataSet_->addListener(this);
    }
    updateState();
}

void DataSource::dataSetDestroyed() {
    // The record set is going away: it is forgotten without being called back, and state() reads
    // Inactive from now on.
    dataSet_ = nullptr;
    state_ = DataSetState::Inactive;
}

void DataSource::setEnabled(bool enabled) {
    // Disabled reads as Inactive in updateState, so this reports a change of activity to the
    // links.
    enabled_ = enabled;
    updateState();
}

void DataSource::edit() {
    // Only from Browse: in Edit or Insert, with automatic edit off or with no record set, nothing
    // happens.
    if (autoEdit_ && state_ == DataSetState::Browse && dataSet_ != nullptr) {
        dataSet_->Edit();
    }
}

int DataSource::maxBufferCount() const {
    // Starting at 1 makes a source with no links give 1; links with buffer counts 1, 5 and 3 give
    // 5.
    int count = 1;
    for (const DataLink* link : links_) {
        count = std::max(count, link->bufferCount());
    }
    return count;
}

bool DataSource::stillLinked(DataLink* link) const {
    // Checked before each call to a link, because a link's handler may remove itself or other
    // links while the source walks them.
    return std::find(links_.begin(), links_.end(), link) != links_.end();
}

void DataSource::updateState() {
    if (destroying_) {
        return;
    }
    // A disabled or unlinked source reads as Inactive whatever state the record set is in.
    const DataSetState now =
        (enabled_ && dataSet_ != nullptr) ? dataSet_->state() : DataSetState::Inactive;
    // An unchanged state, or a move into CalcFields, reports nothing and leaves state_ at its
    // previous value.
    if (now == state_ || now == DataSetState::CalcFields) {
        return;
    }
    const DataSetState before = state_;
    state_ = now;
    // Inactive to Browse changes activity only; Browse to Edit changes editing only; Inactive to
    // Insert changes both.
    const bool activeChanged =
        (before == DataSetState::Inactive) != (now == DataSetState::Inactive);
    auto editing = [](DataSetState s) {
        return s == DataSetState::Edit || s == DataSetState::Insert;
    };
    const bool editingChanged = editing(before) != editing(now);
    // The links are walked over a copy, since a callback may add or remove links; a link removed
    // by an earlier callback, or by its own earlier call, is skipped.
    const std::vector<DataLink*> links = links_;
    for (DataLink* link : links) {
        if (!stillLinked(link)) {
            continue;
        }
        if (activeChanged) {
            link->activeChanged();
        }
        if (editingChanged && stillLinked(link)) {
            link->editingChanged();
        }
        if (stillLinked(link)) {
            link->stateChanged();
        }
    }
    // The handler runs once, after every link still linked has heard.
    if (onStateChange_) {
        onStateChange_(*this);
    }
}

void DataSource::dataEvent(DataEvent event, Field* field, int distance) {
    // While the reported state is inactive, events reach neither the links nor the handler.
    if (destroying_ || state_ == DataSetState::Inactive) {
        return;
    }
    const std::vector<DataLink*> links = links_;
    for (DataLink* link : links) {
        if (!stillLinked(link)) {
            continue;
        }
        switch (event) {
            case DataEvent::FieldChange:
                link->recordChanged(field);
                break;
            case DataEvent::RecordChange:
                link->recordChanged(nullptr);
                break;
            case DataEvent::DataSetChange:
                link->dataSetChanged();
                break;
            case DataEvent::DataSetScroll:
                link->dataSetScrolled(distance);
                break;
            case DataEvent::LayoutChange:
                link->layoutChanged();
                break;
            case DataEvent::UpdateRecord:
                link->updateData();
                break;
            case DataEvent::CheckBrowseMode:
                link->finishEditing();
                break;
        }
    }
    // Only these four events count as data changes for the handler; the other three reach the
    // links only. destroying_ is read again because a link's callback may have called
    // setDestroying.
    const bool dataChange = event == DataEvent::FieldChange || event == DataEvent::RecordChange ||
                            event == DataEvent::DataSetChange || event == DataEvent::DataSetScroll;
    if (dataChange && onDataChange_ && !destroying_) {
        onDataChange_(*this);
    }
}

bool DataSource::focusField(Field& field) {
    if (destroying_ || state_ == DataSetState::Inactive) {
        return false;
    }
    const std::vector<DataLink*> links = links_;
    for (DataLink* link : links) {
        // The first link that takes the focus ends the walk; false when none does.
        if (stillLinked(link) && link->focusField(field)) {
            return true;
        }
    }
    return false;
}

void DataSource::addLink(DataLink* link) {
    // A link already present is not added twice.
    if (!stillLinked(link)) {
        links_.push_back(link);
    }
    // The record set is told to update its buffer count, since maxBufferCount may now differ.
    if (dataSet_ != nullptr) {
        dataSet_->updateBufferCount();
    }
}

void DataSource::removeLink(DataLink* link) {
    // Removes every entry for the link; the count update is skipped while the source is being
    // destroyed.
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    if (dataSet_ != nullptr && !destroying_) {
        dataSet_->updateBufferCount();
    }
}

// ---- the link's side: a data link calls its data source, and the source its links --------

DataLink::~DataLink() {
    // Detaching through setDataSource takes the link out of its source's list.
    setDataSource(nullptr);
}

void DataLink::setDataSource(DataSource* source) {
    // The old source drops the link before the new one adds it.
    if (source == source_) {
        return;
    }
    if (source_ != nullptr) {
        source_->removeLink(this);
    }
    source_ = source;
    if (source_ != nullptr) {
        source_->addLink(this);
    }
}

ClientDataSet* DataLink::dataSet() const {
    return source_ != nullptr ? source_->dataSet() : nullptr;
}

DataSetState DataLink::state() const {
    return source_ != nullptr ? source_->state() : DataSetState::Inactive;
}

bool DataLink::active() const {
    return state() != DataSetState::Inactive;
}

bool DataLink::editing() const {
    const DataSetState s = state();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

void DataLink::setBufferCount(int count) {
    // Clamped to at least 1: a count of 0 or -3 becomes 1.
    bufferCount_ = std::max(1, count);
    if (ClientDataSet* ds = dataSet()) {
        ds->updateBufferCount();
    }
}

bool DataLink::edit() {
    // Returns whether the link ends up editing: false without a source or when inactive; from
    // Browse it asks the source, which may leave it in Browse when automatic edit is off.
    if (source_ == nullptr || !active()) {
        return false;
    }
    if (!editing()) {
        source_->edit();
    }
    return editing();
}

}  // namespace plusitem::db
