#pragma once

namespace plusitem::db {

class Field;

// The events a record set sends to its data sources (and they to their links).
enum class DataEvent {
    FieldChange,      // field: the field
    RecordChange,     // the current record as a whole
    DataSetChange,    // all records
    DataSetScroll,    // distance: how far the window moved
    LayoutChange,     // a field's label or width
    UpdateRecord,     // controls write pending editor text
    CheckBrowseMode,  // controls finish their edits
};

// A data source as the record set sees it: what the record set reports to, and asks of, the data
// sources attached to it. The binding to controls implements it, so that the record set needs
// nothing of the controls' side.
class DataSetListener {
  public:
    // The record set's state changed (or may have).
    virtual void updateState() = 0;
    virtual void dataEvent(DataEvent event, Field* field, int distance) = 0;
    // A post failed the required check on field: true when a control took the focus there.
    virtual bool focusField(Field& field) = 0;
    // The largest number of records one of its controls shows at once (1 when none).
    virtual int maxBufferCount() const = 0;
    // The record set is going: forget it.
    virtual void dataSetDestroyed() = 0;

  protected:
    ~DataSetListener() = default;
};

}  // namespace plusitem::db
