/*
 * Attaches a link to one DataSource at a time and reads the data set's state through it.
 * setDataSource removes the link from the old source before adding it to the new one. Every query
 * answers null or Inactive while no source is set.
 */
#include "plusitem/db/DataLink.h"

#include <algorithm>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/DataSource.h"

namespace plusitem::db {

DataLink::~DataLink() {
    setDataSource(nullptr);
}

void DataLink::setDataSource(DataSource* source) {
    // Setting the same source again returns early, so the link is never added to one source twice.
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
    // Below one is raised to one: 0 or -3 give 1.
    bufferCount_ = std::max(1, count);
    if (ClientDataSet* ds = dataSet()) {
        ds->updateBufferCount();
    }
}

bool DataLink::edit() {
    if (source_ == nullptr || !active()) {
        return false;
    }
    // No second edit call while already in Edit or Insert; the result is read back from the state,
    // so an edit that leaves the set unchanged gives false.
    if (!editing()) {
        source_->edit();
    }
    return editing();
}

}  // namespace plusitem::db
