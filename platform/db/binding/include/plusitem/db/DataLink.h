#pragma once

#include "plusitem/db/DataSetState.h"

namespace plusitem::db {

class ClientDataSet;
class DataSource;
class Field;

// The link of one data-aware control (grid, navigator bar, cell editor) to a record set, through
// a DataSource. A control derives from DataLink (or owns one) and overrides the hooks it needs.
//
// Notifications, each delivered to every link of every data source of the record set, in the
// order the links were attached; all of them run on the caller's thread, inside the record set
// operation that causes them, and none while the record set is being destroyed:
//
// - activeChanged(): the record set opened or closed (active()). Read everything anew.
// - editingChanged(): the record set entered or left edit/insert (editing()).
// - stateChanged(): any reported change of state (browse, edit, insert, inactive), after
//   activeChanged/editingChanged. The data source's OnStateChange handler runs after all links.
// - dataSetChanged(): the records changed as a whole: opened, refreshed, a record inserted,
//   posted, cancelled or deleted, the window re-read or resized, First/Last. Redraw all rows.
// - dataSetScrolled(distance): the cursor moved (Next, Prior, moveBy); the window of buffered
//   records moved by distance records (positive: towards the end; 0: only the current record
//   changed within the window, or a move that could not move set the start or end flag).
// - recordChanged(field): a field of the current record changed (field), or the current record
//   as a whole (null, e.g. on entering edit). Redraw the current row / that cell.
// - layoutChanged(): a field's display label or display width changed.
// - updateData(): a post is about to start: write any text still pending in an editor into its
//   field now (through the field's setters).
// - finishEditing(): a post, cancel or delete is about to change the record: hide or close cell
//   editors without writing.
// - focusField(field): a post failed the required check on field; a control that shows the
//   field moves its focus there and returns true, which ends the search among the links.
//
// The window of buffered records: a control that shows several records at once (a grid) asks
// for as many buffers as it shows rows with setBufferCount(); the record set keeps a window of
// the largest count any link asks for (1 when none asks), always holding the current record.
// Calculated fields are computed for every record read into the window. Read the window through
// ClientDataSet::windowFirst()/windowCount()/activeWindowIndex() and Field::textAt() /
// ClientDataSet::valueAt() with record indexes.
class DataLink {
  public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    // The record set behind the data source, or null.
    ClientDataSet* dataSet() const;

    bool active() const;   // linked to an open record set
    bool editing() const;  // the record set is in edit or insert
    DataSetState state() const;

    // How many records this control shows at once; the record set's window follows the largest
    // count among its links. At least 1.
    void setBufferCount(int count);
    int bufferCount() const { return bufferCount_; }

    // Starts editing the current record through the data source's automatic edit (browse to
    // edit; on an empty record set an insert). True when the record set is in edit or insert
    // afterwards; false when the data source does not edit automatically or is not active.
    bool edit();

    virtual void activeChanged() {}
    virtual void editingChanged() {}
    virtual void stateChanged() {}
    virtual void dataSetChanged() {}
    virtual void dataSetScrolled(int distance) { (void)distance; }
    virtual void recordChanged(Field* field) { (void)field; }
    virtual void layoutChanged() {}
    virtual void updateData() {}
    virtual void finishEditing() {}
    virtual bool focusField(Field& field) {
        (void)field;
        return false;
    }

  private:
    friend class DataSource;
    DataSource* source_ = nullptr;
    int bufferCount_ = 1;
};

}  // namespace plusitem::db
