#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plusitem/db/DataSetListener.h"
#include "plusitem/db/DataSetState.h"

namespace plusitem::db {

class ClientDataSet;
class DataLink;
class Field;

// Links a record set to its data-aware controls and reports its changes of state: first to the
// controls, then to the OnStateChange handler; changes of its records go to the controls, then
// to the OnDataChange handler. Automatic edit (on by default) lets a control
// that starts to change a value move the record set from browse into edit.
class DataSource : private DataSetListener {
  public:
    using StateHandler = std::function<void(DataSource&)>;

    explicit DataSource(std::string name);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    const std::string& name() const { return name_; }
    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const { return dataSet_; }
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    void setAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    bool autoEdit() const { return autoEdit_; }
    // The last reported state of the record set (inactive when disabled or unlinked).
    DataSetState state() const { return state_; }

    void setOnStateChange(StateHandler handler) { onStateChange_ = std::move(handler); }
    // Runs after the controls heard of a change of a field, the current record, the records
    // (the change log with them) or the window's place.
    void setOnDataChange(StateHandler handler) { onDataChange_ = std::move(handler); }
    // From now on nothing is reported: the owner is being destroyed.
    void setDestroying() { destroying_ = true; }

    // Browse to edit when automatic edit is on (the record set decides what edit means).
    void edit();

    const std::vector<DataLink*>& links() const { return links_; }
    // The largest buffer count among the links (1 when none).
    int maxBufferCount() const override;

    // Reported by the record set; also for a test that plays the record set.
    void updateState() override;
    void dataEvent(DataEvent event, Field* field = nullptr, int distance = 0) override;
    bool focusField(Field& field) override;

  private:
    friend class DataLink;
    void dataSetDestroyed() override;
    void addLink(DataLink* link);
    void removeLink(DataLink* link);
    bool stillLinked(DataLink* link) const;

    std::string name_;
    ClientDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    bool destroying_ = false;
    DataSetState state_ = DataSetState::Inactive;
    StateHandler onStateChange_;
    StateHandler onDataChange_;
    std::vector<DataLink*> links_;
};

}  // namespace plusitem::db
