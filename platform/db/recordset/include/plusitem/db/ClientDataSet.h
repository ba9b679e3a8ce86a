#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plusitem/db/BusyIndicator.h"
#include "plusitem/db/ChangeLog.h"
#include "plusitem/db/Conflict.h"
#include "plusitem/db/DataPacket.h"
#include "plusitem/db/DataSetListener.h"
#include "plusitem/db/DataSetState.h"
#include "plusitem/db/Field.h"
#include "plusitem/db/FieldHost.h"
#include "plusitem/db/FormatSettings.h"
#include "plusitem/db/PackedRow.h"
#include "plusitem/db/RecordWindow.h"

namespace plusitem::db {

class DataSetProvider;
struct RefusedChange;

// A client-side record set: every row of its provider's query loaded in one request and held in
// memory, a current record with an edit buffer, a window of buffered records for the controls,
// and a change log that ApplyUpdates writes back through the provider.
//
// Row order is the order the server returned; Insert opens a new record before the current one,
// Append after the last. Errors of its own carry its name in front ("CDS_PlusItem: ..."); field
// checks carry none. Every change of state is reported to its data sources (controls first,
// then their OnStateChange handler), never while it is being destroyed; see DataLink for the
// notifications.
//
// Defined by concern in ClientDataSet.cpp (settings, fields, opening, closing, refreshing),
// ClientDataSetRecords.cpp (the window, calculated fields, field values), ClientDataSetMoves.cpp,
// ClientDataSetEditing.cpp and ClientDataSetApply.cpp (the change log written, refusals settled).
class ClientDataSet : private FieldHost {
  public:
    using Handler = std::function<void(ClientDataSet&)>;
    // Finds a provider by name among the owner's components; null when there is none.
    using ProviderLookup = std::function<DataSetProvider*(const std::string& name)>;

    explicit ClientDataSet(std::string name);
    ~ClientDataSet();  // closes without posting or writing anything
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    const std::string& name() const { return name_; }

    // Settings.
    void setProviderName(std::string name) { providerName_ = std::move(name); }
    const std::string& providerName() const { return providerName_; }
    void setProviderLookup(ProviderLookup lookup) { providerLookup_ = std::move(lookup); }
    void setFormatSettings(FormatSettings settings) { format_ = settings; }
    const FormatSettings& formatSettings() const override { return format_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Who settles a refused change the provider could classify (not owned); none: the refusal
    // is raised as an error and the change stays pending.
    void setConflictResolver(ConflictResolver* resolver) { resolver_ = resolver; }
    // The busy notification of the connection its provider and its handlers use: each operation
    // below that reaches the database, through the provider or a handler, is one busy period.
    void setBusyIndicator(BusyIndicator* indicator) { busy_ = indicator; }

    // Fields, in record order. Added while inactive; owned by the record set.
    Field& addField(FieldDef def);
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    Field* findField(const std::string& name) const;  // by name, without regard to case

    // Events. onCalcFields runs for every record read into the window, when the current record
    // enters edit, and after every change of a stored field in edit or insert; the calculated
    // fields are cleared before it runs.
    void setOnNewRecord(Handler h) { onNewRecord_ = std::move(h); }
    void setOnCalcFields(Handler h) { onCalcFields_ = std::move(h); }
    void setAfterPost(Handler h) { afterPost_ = std::move(h); }
    void setAfterDelete(Handler h) { afterDelete_ = std::move(h); }
    // Runs when Refresh is about to read the rows again (after the pending changes are written).
    void setBeforeRefresh(Handler h) { beforeRefresh_ = std::move(h); }
    // Runs when Refresh has read the rows again and shown them; or, when it failed, before the
    // rows it kept are shown again (it must not throw).
    void setAfterRefresh(Handler h) { afterRefresh_ = std::move(h); }
    void setOnRefreshFailed(Handler h) { onRefreshFailed_ = std::move(h); }
    // Runs for each change ApplyUpdates wrote, in the order written; not for a change settled
    // without a write (the database's row taken, a delete of a row that was gone).
    using ChangeHandler = std::function<void(const Change&)>;
    void setOnChangeWritten(ChangeHandler h) { onChangeWritten_ = std::move(h); }

    // Opening and closing. open() asks the provider for every row, binds the fields by name
    // ("Field '%s' not found", "Type mismatch for field '%s', expecting: %s actual: %s", with
    // the field's display name), fills the window, stands on the first row and enters browse.
    // A failure leaves the record set inactive.
    void open();
    void close();  // drops the edit and every pending change; writes nothing
    // From now on no handler runs and nothing is reported: the owner is being destroyed.
    void setDestroying();
    bool active() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }

    // Position. Moves end an edit first (post if modified, else cancel).
    void First();
    void Prior() { moveBy(-1); }
    void Next() { moveBy(1); }
    void Last();
    int moveBy(int distance);          // returns how far it moved
    bool bof() const { return bof_; }  // at the start
    bool eof() const { return eof_; }  // at the end
    bool isEmpty() const { return rows_.empty(); }
    int recordCount() const { return static_cast<int>(rows_.size()); }
    int recordIndex() const { return current_; }  // 0-based; -1 when empty

    // Editing.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // In edit or insert, the controls write the text still pending in their editors into the
    // record (what Post does first); elsewhere nothing happens.
    void UpdateRecord();
    // A change of the caller's making, put into the log as Post or Delete would put one, without
    // their handlers; ApplyUpdates writes it. In browse only. Insert: a row of values goes in at
    // recordIndex (0 to recordCount()). Modify: the row at recordIndex becomes values, its write
    // checked against expected instead of the row as held. Delete: the row at recordIndex goes,
    // its write checked against expected. The cursor stands on the row changed (after a delete,
    // on the row that followed). Returns the row's id, as the change log names it.
    std::uint32_t putChange(int recordIndex, ChangeKind kind, const PackedRow& expected,
                            PackedRow values);
    // Rows as the database holds them now, taken in without a write (what other users committed):
    // each of rows (every column, in column order) replaces the row whose key field holds the
    // same text, or comes in before the first row whose key sorts after its own; each row whose
    // key is among gone leaves. The row being edited or inserted and rows with a pending change
    // are left as they are, and their keys returned, so that the caller may ask again later; so
    // is the database's row under the old key of a pending delete or change of key (never shown
    // again, or twice, before that change is written or dropped). The
    // cursor stays on its row (on the row that followed, when its row left), the window on its
    // first row where it can, an edit as it is.
    std::vector<std::string> takeCommitted(const Field& key,
                                           const std::vector<std::vector<Value>>& rows,
                                           const std::vector<std::string>& gone);
    // Reloads every row. Pending changes are written first when a resolver is set (as
    // ApplyUpdates does); without one, or while some stay pending, it fails with "Must apply
    // updates before refreshing data".
    void Refresh();
    // Writes the change log through the provider. A change the database refused stays pending
    // and, once the window is re-read, is raised as an error with its message (trailing
    // periods, blanks and line breaks removed): no refusal passes in silence. Returns the
    // number of failed changes, so 0 when it returns.
    //
    // A refused change the provider classified is settled instead: our delete of a row that is
    // gone counts as done; any other goes to the resolver, in change-log order, with the cursor
    // on its row. Keep mine writes ours onto the row as the database holds it now (changed: the
    // fields we changed, checked against the values the resolver was shown; deleted: the row
    // inserted again; locked: sent again); take the database's drops our change and the row
    // becomes the database's, or goes; after either the log is sent again. Go back leaves the
    // change pending and raises Abort.
    int ApplyUpdates(int maxErrors);
    bool modified() const { return modified_; }
    bool canModify() const override { return active() && !readOnly_; }
    int changeCount() const { return static_cast<int>(log_.size()); }
    // Whether the record's row has a change in the log, not yet written to the database.
    bool hasPendingChange(int recordIndex) const;
    // The id the change log names the record's row by (0 when there is no such record).
    std::uint32_t rowIdAt(int recordIndex) const;
    const ChangeLog& changeLog() const { return log_; }

    // The window of buffered records (see DataLink).
    int windowFirst() const { return window_.first(); }
    int windowCount() const { return window_.count(); }
    int activeWindowIndex() const { return current_ - window_.first(); }
    int bufferCount() const { return bufferCount_; }
    // Sets the window size from the data sources' links.
    void updateBufferCount();
    // Moves the window to start as near first as it can while it holds the current record (a
    // control giving back the rows it showed before a resize); the cursor stays.
    void placeWindow(int first);

    // A field's value in any record: the edit buffer for the current record in edit or insert;
    // calculated fields only for records in the window (no value elsewhere).
    Value valueAt(int recordIndex, const Field& field) const override;
    // A data field's text as a record's stored row holds it, in place (an edit not yet posted
    // aside); empty for no value. Valid until the record set changes.
    std::string_view storedTextAt(int recordIndex, const Field& field) const;
    // The calculated fields' values of any record, computed for the asking when it is outside the
    // window (the window and the cursor stay); in calcIndex order.
    std::vector<Value> calculatedAt(int recordIndex);
    const std::vector<ColumnInfo>& columns() const { return columns_; }

    // The data sources it reports to (each attaches itself).
    void addListener(DataSetListener* listener);
    void removeListener(DataSetListener* listener);

  private:
    struct StoredRow {
        PackedRow values;
        std::uint32_t id = 0;
    };
    class TempState;

    // Field access.
    Value fieldValue(const Field& field) const override;
    void setFieldValue(Field& field, Value value) override;
    void fieldLayoutChanged() override;

    [[noreturn]] void fail(const std::string& message) const;
    void checkActive() const;
    void checkCanModify() const;
    void checkBrowseMode();
    DataSetProvider& provider() const;
    void bindFields(const std::vector<ColumnInfo>& columns);
    void takeRows(DataPacket packet);
    void beginInsert(bool append);
    void checkRequiredFields();

    // Resolving refused changes.
    std::optional<std::string> writeChangeLog(int maxErrors);
    void reportWritten(const std::vector<Change>& changes, const std::vector<std::size_t>& applied);
    bool settle(const Change& change, const RefusedChange& refused, const std::string& message);
    void keepMine(const Change& change, const Conflict& conflict);
    void takeDatabase(const Change& change, const std::optional<std::vector<Value>>& current);
    int rowIndexOf(std::uint32_t rowId) const;  // -1 when the row is not in memory
    int placeOf(const Change& change) const;    // where a change's row stands or stood
    void standOn(int recordIndex);
    void removeRow(int recordIndex);

    // Window.
    void computeWindowRecords(const std::vector<int>& recordIndexes);
    void calculateRecord(int recordIndex);
    void calculateCurrent();
    void resync();
    void resyncQuietly() noexcept;
    void scrollTo(int recordIndex);

    // Reports.
    void setState(DataSetState state);
    void notify(DataEvent event, Field* field = nullptr, int distance = 0);
    void runHandler(const Handler& handler);

    std::string name_;
    std::string providerName_;
    ProviderLookup providerLookup_;
    FormatSettings format_ = FormatSettings::fromSystem();
    bool readOnly_ = false;
    ConflictResolver* resolver_ = nullptr;
    BusyIndicator* busy_ = nullptr;
    std::vector<std::unique_ptr<Field>> fields_;
    int calcFields_ = 0;
    Handler onNewRecord_, onCalcFields_, afterPost_, afterDelete_, beforeRefresh_, afterRefresh_,
        onRefreshFailed_;
    ChangeHandler onChangeWritten_;
    std::vector<DataSetListener*> sources_;
    bool destroying_ = false;

    DataSetState state_ = DataSetState::Inactive;
    std::vector<ColumnInfo> columns_;
    // The loaded rows' bytes: rows_ borrow from it (edited rows own theirs).
    RowStorage rowStorage_;
    std::vector<StoredRow> rows_;
    std::uint32_t nextRowId_ = 1;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    std::vector<Value> editBuffer_;
    bool modified_ = false;
    int insertIndex_ = -1;  // the new record's row while in insert
    ChangeLog log_;
    RecordWindow window_;
    int bufferCount_ = 1;

    // The record being computed in the CalcFields state.
    const PackedRow* calcRow_ = nullptr;
    std::vector<Value>* calcValues_ = nullptr;
};

}  // namespace plusitem::db
