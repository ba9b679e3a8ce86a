#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plusitem/data/ItemLiveView.h"
#include "plusitem/data/ItemWriteHistory.h"
#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/ConfigLocator.h"
#include "plusitem/db/ConflictLines.h"
#include "plusitem/db/DataSetProvider.h"
#include "plusitem/db/DataSource.h"
#include "plusitem/db/Field.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/db/SqlQuery.h"

namespace plusitem::data {

// The data components of the plus/minus item dialog and their handlers: the connection, the
// item chain (every plus/minus item, written through at each post and delete), the account list
// (loaded at the first drop-down of the account editor) and the account-name query.
//
// Life, as the dialog drives it:
// 1. Construction creates every component with its settings and resolves the references
//    between them (query to connection, provider to query, record set to provider by name,
//    data source to record set, handlers). Nothing touches the database yet.
// 2. The dialog links its controls to DataSource1 and binds DataSource1's OnStateChange
//    (DataSource1StateChange).
// 3. loaded() runs the start-up steps in order: SQLConnection1 connects, then CDS_PlusItem
//    opens (every item in ITEM_ID order, account names computed for the window). On failure
//    the dialog destroys this object; nothing was shown. The dialog runs them on the
//    connection's thread while it builds its controls (startLoading, then finishLoading before
//    step 2), so that the two overlap.
// 4. At teardown the dialog calls beginDestroy() first (no handler runs, nothing is reported),
//    frees its controls, then this object. Members are destroyed in reverse order: SQLQuery1,
//    the account chain, DataSource1, the item chain and last SQLConnection1, which disconnects.
//    Unposted edits and pending changes are dropped; nothing is written.
class PlusItemData {
  public:
    explicit PlusItemData(db::ConfigLocator locator = {});
    ~PlusItemData();
    PlusItemData(const PlusItemData&) = delete;
    PlusItemData& operator=(const PlusItemData&) = delete;

    void loaded();
    void startLoading();
    void finishLoading(db::CallWaiter* waiter);
    void beginDestroy();

    // Providers by name among the components, as the record sets look them up.
    db::DataSetProvider* findProvider(const std::string& name);

    // Handlers of the item record set.
    void CDS_PlusItemNewRecord(db::ClientDataSet& dataSet);
    void CDS_PlusItemAfterPost(db::ClientDataSet& dataSet);
    void CDS_PlusItemAfterDelete(db::ClientDataSet& dataSet);
    void CDS_PlusItemCalcFields(db::ClientDataSet& dataSet);
    // The name of an account in the chart of accounts; empty when none has it. Each account is
    // looked up once for the dialog's life (the chart is small and rarely changes; a window's
    // re-read over a slow network would otherwise ask for every name again) and again after
    // Refresh (one that fails keeps the names known before it).
    std::string accountName(const std::string& accNo);
    // The table of a refused write for the given fields, the account name of each version
    // looked up for ACC_NAME.
    std::vector<db::ConflictLine> conflictLines(const std::vector<const db::Field*>& fields,
                                                const db::Conflict& conflict);
    // Before every drop-down of the account editor: opens the account list if it is closed.
    void wwDBLookupCombo1BeforeDropDown();
    // The account numbers whose name, as the items show it, holds text (the find's look-up of
    // ACC_NAME): the account list is opened if it is closed, and matched once, whatever the
    // number of items. Raises what opening the list raises.
    std::vector<std::string> accountsWhoseNameHolds(const std::string& text);

    // Look-ups for the account editor, as record indexes of CDS_ACCKIND (none while it is
    // closed): the first account in list order whose ACC_NO begins with text, letters of
    // single-byte characters compared without regard to case; the account whose ACC_NO equals
    // accNo exactly.
    std::optional<int> findAccountByPrefix(const std::string& text) const;
    std::optional<int> findAccount(const std::string& accNo) const;

    db::SqlConnection SQLConnection1;

    db::SqlQuery SQL_PlusItem;
    db::DataSetProvider DSP_PlusItem;
    db::ClientDataSet CDS_PlusItem;
    db::Field& CDS_PlusItemITEM_ID;
    db::Field& CDS_PlusItemITEM_NAME;
    db::Field& CDS_PlusItemP_M;
    db::Field& CDS_PlusItemACC_NO;
    db::Field& CDS_PlusItemACC_NAME;
    db::Field& CDS_PlusItemAUTO_SHOW;
    db::Field& CDS_PlusItemU_RATE;
    db::Field& CDS_PlusItemITEM_REMARK;
    db::DataSource DataSource1;

    db::SqlQuery SQL_AccKind;
    db::DataSetProvider DSP_AccKind;
    db::ClientDataSet CDS_ACCKIND;
    db::Field& CDS_ACCKINDACC_NO;
    db::Field& CDS_ACCKINDACC_NAME;
    db::Field& CDS_ACCKINDKIND_CODE;
    db::Field& CDS_ACCKINDKIND_CODE_NAME;

    db::SqlQuery SQLQuery1;

    // The item writes made so far, to take the last back (Ctrl+Z) or do it again (Ctrl+Y).
    ItemWriteHistory& writeHistory() { return writeHistory_; }
    // What other tills commit, taken in while the dialog is open.
    ItemLiveView& liveView() { return liveView_; }

  private:
    std::map<std::string, std::string> accountNames_;  // by ACC_NO, as looked up
    // The names known before a Refresh began, until it has ended well: a Refresh that fails
    // leaves the rows as they were, and their names with them.
    std::map<std::string, std::string> namesBeforeRefresh_;
    ItemWriteHistory writeHistory_{CDS_PlusItem, CDS_PlusItemITEM_ID};
    ItemLiveView liveView_{SQLConnection1, CDS_PlusItem, CDS_PlusItemITEM_ID};
};

}  // namespace plusitem::data
