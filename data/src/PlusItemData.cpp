#include "plusitem/data/PlusItemData.h"

#include "plusitem/data/AccountSearch.h"
#include "plusitem/data/TillName.h"
#include "plusitem/db/Cp950Bytes.h"

namespace plusitem::data {

using db::FieldDef;
using db::FieldKind;
using db::FieldType;

namespace {

// Labels are code page 950 bytes, as the controls show them.
const char* const ItemIdLabel = "\xB6\xB5\xA5\xD8\xA5\x4E\xB8\xB9";     // 項目代號
const char* const ItemNameLabel = "\xB6\xB5\xA5\xD8\xA6\x57\xBA\xD9";   // 項目名稱
const char* const SignLabel = "\xA5\x5B\xB4\xEE\xB6\xB5+/-";            // 加減項+/-
const char* const AccNoLabel = "\xB7\x7C\xAD\x70\xAC\xEC\xA5\xD8";      // 會計科目
const char* const AccNameLabel = "\xAC\xEC\xA5\xD8\xA6\x57\xBA\xD9";    // 科目名稱
const char* const AutoShowLabel = "\xA8\x52\xB1\x62\xB1\x61\xA5\x58";   // 沖帳帶出
const char* const RateLabel = "\xA7\xE9\xA6\xA9\xB2\x76%";              // 折扣率%
const char* const RemarkLabel = "\xB3\xC6\xB5\xF9";                     // 備註
const char* const AccountNoLabel = "\xAC\xEC\xA5\xD8\xA5\x4E\xB8\xB9";  // 科目代號
const char* const KindCodeLabel = "\xC3\xFE\xA7\x4F\xBD\x58";           // 類別碼
const char* const KindNameLabel = "\xC3\xFE\xA7\x4F\xA6\x57\xBA\xD9";   // 類別名稱

FieldDef text(const char* name, int size, bool required, const char* label, int width) {
    return FieldDef{name, FieldKind::Data, FieldType::String, size, required, label, width};
}

// The account name: the first row the server returns, in one round trip; the account number
// is a parameter, so a quote in it is matched literally.
const char* const AccountNameSql = "select first 1 ACC_NAME from ACC_KIND where ACC_NO = ?";

}  // namespace

PlusItemData::PlusItemData(db::ConfigLocator locator)
    : SQLConnection1("SQLConnection1", "Tovrel", std::move(locator)),
      SQL_PlusItem("SQL_PlusItem", &SQLConnection1),
      DSP_PlusItem("DSP_PlusItem", &SQL_PlusItem),
      CDS_PlusItem("CDS_PlusItem"),
      CDS_PlusItemITEM_ID(CDS_PlusItem.addField(text("ITEM_ID", 5, true, ItemIdLabel, 8))),
      CDS_PlusItemITEM_NAME(CDS_PlusItem.addField(text("ITEM_NAME", 20, true, ItemNameLabel, 20))),
      CDS_PlusItemP_M(CDS_PlusItem.addField(text("P_M", 1, false, SignLabel, 1))),
      CDS_PlusItemACC_NO(CDS_PlusItem.addField(text("ACC_NO", 20, false, AccNoLabel, 20))),
      CDS_PlusItemACC_NAME(CDS_PlusItem.addField(FieldDef{
          "ACC_NAME", FieldKind::Calculated, FieldType::String, 30, false, AccNameLabel, 30})),
      CDS_PlusItemAUTO_SHOW(CDS_PlusItem.addField(text("AUTO_SHOW", 1, false, AutoShowLabel, 1))),
      CDS_PlusItemU_RATE(CDS_PlusItem.addField(
          FieldDef{"U_RATE", FieldKind::Data, FieldType::Float, 0, false, RateLabel, 10})),
      CDS_PlusItemITEM_REMARK(
          CDS_PlusItem.addField(text("ITEM_REMARK", 50, false, RemarkLabel, 42))),
      DataSource1("DataSource1"),
      SQL_AccKind("SQL_AccKind", &SQLConnection1),
      DSP_AccKind("DSP_AccKind", &SQL_AccKind),
      CDS_ACCKIND("CDS_ACCKIND"),
      CDS_ACCKINDACC_NO(CDS_ACCKIND.addField(text("ACC_NO", 20, true, AccountNoLabel, 20))),
      CDS_ACCKINDACC_NAME(CDS_ACCKIND.addField(text("ACC_NAME", 25, false, AccNameLabel, 25))),
      CDS_ACCKINDKIND_CODE(CDS_ACCKIND.addField(text("KIND_CODE", 1, false, KindCodeLabel, 1))),
      CDS_ACCKINDKIND_CODE_NAME(
          CDS_ACCKIND.addField(text("KIND_CODE_NAME", 10, false, KindNameLabel, 10))),
      SQLQuery1("SQLQuery1", &SQLConnection1) {
    // The change journal names the till of every write this connection makes.
    SQLConnection1.setLinkSetUp(
        "select rdb$set_context('USER_SESSION', 'PLUSITEM_TILL', cast(? as varchar(255))) "
        "from rdb$database",
        {db::Value::text(tillName())});
    SQL_PlusItem.setCommandText("select * from PLUS_ITEM\r\norder by ITEM_ID");
    SQL_AccKind.setCommandText("select * from ACC_KIND\r\norder by ACC_NO");
    SQLQuery1.setKeepPrepared(true);  // one statement, executed once per account name

    // ITEM_ID is the table's unique key: a refused write finds its row again by it.
    DSP_PlusItem.setKeyFields({"ITEM_ID"});

    auto lookup = [this](const std::string& name) { return findProvider(name); };
    CDS_PlusItem.setProviderName("DSP_PlusItem");
    CDS_PlusItem.setProviderLookup(lookup);
    CDS_PlusItem.setOnNewRecord([this](db::ClientDataSet& ds) { CDS_PlusItemNewRecord(ds); });
    CDS_PlusItem.setOnCalcFields([this](db::ClientDataSet& ds) { CDS_PlusItemCalcFields(ds); });
    CDS_PlusItem.setAfterPost([this](db::ClientDataSet& ds) { CDS_PlusItemAfterPost(ds); });
    CDS_PlusItem.setAfterDelete([this](db::ClientDataSet& ds) { CDS_PlusItemAfterDelete(ds); });
    CDS_PlusItem.setBeforeRefresh([this](db::ClientDataSet&) {
        liveView_.readVersions();
        namesBeforeRefresh_ = std::move(accountNames_);
        accountNames_.clear();
    });
    CDS_PlusItem.setAfterRefresh([this](db::ClientDataSet&) {
        liveView_.rowsLoaded();
        namesBeforeRefresh_.clear();
    });
    // A Refresh that failed shows the rows it had, with the names they had: none is asked for
    // again over a link that may be gone.
    CDS_PlusItem.setOnRefreshFailed([this](db::ClientDataSet&) {
        accountNames_.merge(namesBeforeRefresh_);
        namesBeforeRefresh_.clear();
    });
    CDS_PlusItem.setOnChangeWritten([this](const db::Change& c) { writeHistory_.written(c); });
    DataSource1.setDataSet(&CDS_PlusItem);

    CDS_ACCKIND.setProviderName("DSP_AccKind");
    CDS_ACCKIND.setProviderLookup(lookup);
    // Every operation of either record set, with all the look-ups it runs, is one busy period.
    CDS_PlusItem.setBusyIndicator(&SQLConnection1.busyIndicator());
    CDS_ACCKIND.setBusyIndicator(&SQLConnection1.busyIndicator());
}

PlusItemData::~PlusItemData() {
    // A load still running on the connection's thread uses the components: it ends first.
    SQLConnection1.abandonAhead();
    beginDestroy();
}

void PlusItemData::loaded() {
    const db::BusyScope busy(&SQLConnection1.busyIndicator(), false);  // connect and load as one
    SQLConnection1.open();
    liveView_.readVersions();
    CDS_PlusItem.open();
    liveView_.rowsLoaded();
}

void PlusItemData::startLoading() {
    SQLConnection1.startAhead([this] { loaded(); });
}

void PlusItemData::finishLoading(db::CallWaiter* waiter) {
    SQLConnection1.finishAhead(waiter);
}

void PlusItemData::beginDestroy() {
    DataSource1.setDestroying();
    CDS_PlusItem.setDestroying();
    CDS_ACCKIND.setDestroying();
}

db::DataSetProvider* PlusItemData::findProvider(const std::string& name) {
    if (name == DSP_PlusItem.name()) {
        return &DSP_PlusItem;
    }
    if (name == DSP_AccKind.name()) {
        return &DSP_AccKind;
    }
    return nullptr;
}

void PlusItemData::CDS_PlusItemNewRecord(db::ClientDataSet&) {
    CDS_PlusItemAUTO_SHOW.setAsString("N");
    CDS_PlusItemU_RATE.setAsFloat(0);
    CDS_PlusItemP_M.setAsString("-");
}

void PlusItemData::CDS_PlusItemAfterPost(db::ClientDataSet&) {
    CDS_PlusItem.ApplyUpdates(0);
}

void PlusItemData::CDS_PlusItemAfterDelete(db::ClientDataSet&) {
    CDS_PlusItem.ApplyUpdates(0);
}

void PlusItemData::CDS_PlusItemCalcFields(db::ClientDataSet&) {
    CDS_PlusItemACC_NAME.setAsString(accountName(CDS_PlusItemACC_NO.asString()));
}

std::string PlusItemData::accountName(const std::string& accNo) {
    if (const auto known = accountNames_.find(accNo); known != accountNames_.end()) {
        return known->second;
    }
    SQLQuery1.close();
    SQLQuery1.setCommandText(AccountNameSql);  // the same text: stays prepared
    // An item without an account number looks for the empty text, not for no value.
    SQLQuery1.setParams({db::Value::text(accNo)});
    // The look-up, its row and its closing cross to the connection's thread as one step.
    std::string name = SQLConnection1.handOver([this] {
        SQLQuery1.open();
        std::vector<db::Value> row;
        std::string found;
        if (SQLQuery1.fetch(row) && !row.empty() && row[0].isText()) {
            found = row[0].bytes();
        }
        // Closed at once, so no read stays open between two computations.
        SQLQuery1.close();
        return found;
    });
    accountNames_.emplace(accNo, name);
    return name;  // the field cuts it to 30 bytes, never inside a character
}

std::vector<db::ConflictLine> PlusItemData::conflictLines(
    const std::vector<const db::Field*>& fields, const db::Conflict& conflict) {
    return db::ConflictLines::of(
        fields, conflict, [this](const db::Field& field, const std::vector<db::Value>& row) {
            if (&field != &CDS_PlusItemACC_NAME) {
                return std::string();
            }
            const std::string accNo = db::ConflictLines::textIn(CDS_PlusItemACC_NO, row);
            return db::Cp950Bytes::cut(accountName(accNo),
                                       static_cast<std::size_t>(CDS_PlusItemACC_NAME.size()));
        });
}

void PlusItemData::wwDBLookupCombo1BeforeDropDown() {
    if (!CDS_ACCKIND.active()) {
        CDS_ACCKIND.open();
    }
}

std::vector<std::string> PlusItemData::accountsWhoseNameHolds(const std::string& text) {
    wwDBLookupCombo1BeforeDropDown();
    return AccountSearch::byName(CDS_ACCKINDACC_NO, CDS_ACCKINDACC_NAME, accountNames_, text,
                                 static_cast<std::size_t>(CDS_PlusItemACC_NAME.size()));
}

std::optional<int> PlusItemData::findAccountByPrefix(const std::string& text) const {
    return AccountSearch::byPrefix(CDS_ACCKINDACC_NO, text);
}

std::optional<int> PlusItemData::findAccount(const std::string& accNo) const {
    return AccountSearch::exact(CDS_ACCKINDACC_NO, accNo);
}

}  // namespace plusitem::data
