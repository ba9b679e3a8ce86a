// The item record set's write-through to PLUS_ITEM at each post and delete, against a second
// user of the same database.

#include <gtest/gtest.h>

#include "ItemTestSupport.h"
#include "plusitem/db/Error.h"

using plusitem::db::DataSetState;
using plusitem::db::Error;
using plusitem::db::Value;
using plusitem::test::big5;
using plusitem::test::errorOf;
using plusitem::test::Executed;
using plusitem::test::ItemData;

namespace {

// RowB fills every column except ACC_NO and ITEM_REMARK, which is why RowCondition tests those two
// with "is null".
const char* const RowB =
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, P_M, AUTO_SHOW, U_RATE, ITEM_GROUP) "
    "values ('B', 'bee', '+', 'Y', 2.5, 'G1')";
// RowD is a second, minimal row, so a delete has a row to move to.
const char* const RowD = "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('D', 'dee')";

// Updates and deletes find the row by every loaded value. Columns without a value are tested with
// "is null" and bind no parameter, so the condition takes six parameters, not eight.
const char* const RowCondition =
    " where \"ITEM_ID\" = ? and \"ITEM_NAME\" = ? and \"P_M\" = ? and \"ACC_NO\" is null and "
    "\"AUTO_SHOW\" = ? and \"U_RATE\" = ? and \"ITEM_REMARK\" is null and \"ITEM_GROUP\" = ?";

// These are the condition's parameters in column order, with the null columns skipped; an update
// puts its SET values in front of them.
std::vector<Value> rowBParams() {
    return {Value::text("B"), Value::text("bee"), Value::text("+"),
            Value::text("Y"), Value::real(2.5),   Value::text("G1")};
}

}  // namespace

// Every column is inserted, including ITEM_GROUP, which no field sets here. It is bound as Value()
// (null), like the untouched texts, while the defaults "-", "N" and 0 are bound as values.
TEST(ItemWriteThrough, InsertWritesEveryColumnWithTheUnseenOneAsNull) {
    ItemData d("insert");
    d->loaded();
    d->CDS_PlusItem.Insert();
    d->CDS_PlusItemITEM_ID.setAsString("N1");
    d->CDS_PlusItemITEM_NAME.setAsString(big5("新項目"));
    // writes() drops statements starting with "select", so only the insert should remain.
    d.executed().clear();
    d->CDS_PlusItem.Post();
    const auto writes = d.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].sql,
              "insert into \"PLUS_ITEM\" (\"ITEM_ID\", \"ITEM_NAME\", \"P_M\", \"ACC_NO\", "
              "\"AUTO_SHOW\", \"U_RATE\", \"ITEM_REMARK\", \"ITEM_GROUP\") values (?, ?, ?, ?, ?, "
              "?, ?, ?)");
    EXPECT_EQ(writes[0].params,
              (std::vector<Value>{Value::text("N1"), Value::text(big5("新項目")), Value::text("-"),
                                  Value(), Value::text("N"), Value::real(0), Value(), Value()}));
    // After a successful post nothing is pending and no transaction is left open.
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 0);
    EXPECT_FALSE(d->SQLConnection1.inTransaction());
    const auto rows = d.other().query("select ITEM_NAME, ITEM_GROUP from PLUS_ITEM");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].bytes(), big5("新項目"));
    EXPECT_TRUE(rows[0][1].isNull());
}

// Only the changed column appears in SET; the condition still carries every old value.
TEST(ItemWriteThrough, UpdateSetsTheChangedColumnAndFindsTheRowByAllOldValues) {
    ItemData d("update", {RowB});
    d->loaded();
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_REMARK.setAsString("new remark");
    d.executed().clear();
    d->CDS_PlusItem.Post();
    const auto writes = d.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].sql,
              std::string("update \"PLUS_ITEM\" set \"ITEM_REMARK\" = ?") + RowCondition);
    auto params = rowBParams();
    params.insert(params.begin(), Value::text("new remark"));
    EXPECT_EQ(writes[0].params, params);
    EXPECT_EQ(d.other().query("select ITEM_REMARK from PLUS_ITEM").at(0).at(0).bytes(),
              "new remark");
}

// Clearing the rate's text stores no value, so the SET parameter (the first) is a null Value.
TEST(ItemWriteThrough, ClearedRateIsWrittenAsNull) {
    ItemData d("nullrate", {RowB});
    d->loaded();
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemU_RATE.setAsString("");
    d.executed().clear();
    d->CDS_PlusItem.Post();
    ASSERT_EQ(d.writes().size(), 1u);
    EXPECT_EQ(d.writes()[0].params.at(0), Value());
    EXPECT_TRUE(d.other().query("select U_RATE from PLUS_ITEM").at(0).at(0).isNull());
}

TEST(ItemWriteThrough, DeleteFindsTheRowByAllOldValues) {
    ItemData d("delete", {RowB, RowD});
    d->loaded();
    d.executed().clear();
    d->CDS_PlusItem.Delete();
    const auto writes = d.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].sql, std::string("delete from \"PLUS_ITEM\"") + RowCondition);
    EXPECT_EQ(writes[0].params, rowBParams());
    // After the delete the cursor moves to the following row, D.
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), "D");
    EXPECT_EQ(d.other().query("select ITEM_ID from PLUS_ITEM").size(), 1u);
    d->CDS_PlusItem.Delete();  // the last row: the set is empty
    EXPECT_TRUE(d->CDS_PlusItem.isEmpty());
    EXPECT_TRUE(d->CDS_PlusItem.bof() && d->CDS_PlusItem.eof());
}

// Setting the same value again does not count as a change, so Post executes no statement and
// leaves no change pending.
TEST(ItemWriteThrough, PostingAnEditWithoutChangeExecutesNothing) {
    ItemData d("nochange", {RowB});
    d->loaded();
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_NAME.setAsString("bee");  // the same value again
    d.executed().clear();
    d->CDS_PlusItem.Post();
    EXPECT_TRUE(d.writes().empty());
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 0);
}

// The other user changes the name after the load, so the condition matches no row. Post throws and
// the state returns to Browse, but the change stays in the log and the field keeps the user's
// value.
TEST(ItemWriteThrough, RowChangedByTheOtherUserIsRefusedLoudlyAndStaysPending) {
    ItemData d("stale", {RowB});
    d->loaded();
    d.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs'");
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_REMARK.setAsString("mine");
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.Post(); }),
              "Record not found or changed by another user");
    EXPECT_EQ(d->CDS_PlusItem.state(), DataSetState::Browse);
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(d->CDS_PlusItemITEM_REMARK.asString(), "mine");
    EXPECT_FALSE(d->SQLConnection1.inTransaction());

    // The pending change goes with every later write-through and fails it again.
    d.executed().clear();
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemP_M.setAsString("-");
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.Post(); }),
              "Record not found or changed by another user");
    // A second edit of the same row merges into its one pending change, so a single update carries
    // both and fails again.
    EXPECT_EQ(d.writes().size(), 1u);  // one change per row: still one update

    // Refresh is refused while a change is pending, which keeps the user's unsaved value.
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.Refresh(); }),
              "CDS_PlusItem: Must apply updates before refreshing data");
    EXPECT_EQ(d->CDS_PlusItemITEM_REMARK.asString(), "mine");

    // A fresh copy of the data shows that the database kept the other user's name and no remark.
    auto fresh = d.reopened();
    EXPECT_EQ(fresh->CDS_PlusItemITEM_NAME.asString(), "theirs");
    EXPECT_TRUE(fresh->CDS_PlusItemITEM_REMARK.isNull());
}

TEST(ItemWriteThrough, DuplicateItemIdRefusedThenCorrectedAndPosted) {
    ItemData d("duplicate", {RowB});
    d->loaded();
    d->CDS_PlusItem.Append();
    d->CDS_PlusItemITEM_ID.setAsString("B");
    d->CDS_PlusItemITEM_NAME.setAsString("again");
    // The insert fails on the server's unique constraint. The error text starts with "SQL Server
    // Error: " and names PLUS_ITEM_ITEM_ID, and the record stays in the set as a pending change.
    const std::string error = errorOf([&] { d->CDS_PlusItem.Post(); });
    EXPECT_EQ(error.rfind("SQL Server Error: ", 0), 0u) << error;
    EXPECT_NE(error.find("PLUS_ITEM_ITEM_ID"), std::string::npos) << error;
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(d->CDS_PlusItem.recordCount(), 2);

    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_ID.setAsString("C");
    d.executed().clear();
    // The pending change is still an insert, so posting the corrected ID sends one insert, not an
    // update.
    d->CDS_PlusItem.Post();
    ASSERT_EQ(d.writes().size(), 1u);
    EXPECT_EQ(d.writes()[0].sql.rfind("insert into", 0), 0u);
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 0);
    EXPECT_EQ(d.other().query("select * from PLUS_ITEM where ITEM_ID = 'C'").size(), 1u);
}

// Refresh keeps the index, not the record. D stood at index 1; after A arrives, index 1 holds B.
TEST(ItemWriteThrough, RefreshKeepsTheOrdinalPosition) {
    ItemData d("refresh", {RowB, RowD});
    d->loaded();
    d->CDS_PlusItem.Last();  // D, the second
    d.other().exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A', 'aye')");
    d->CDS_PlusItem.Refresh();
    EXPECT_EQ(d->CDS_PlusItem.recordCount(), 3);
    EXPECT_EQ(d->CDS_PlusItem.recordIndex(), 1);
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), "B");
    EXPECT_EQ(d->CDS_PlusItem.state(), DataSetState::Browse);
}

// A Refresh during a modified Edit posts the edit first, then reloads, and the user's value
// survives both.
TEST(ItemWriteThrough, RefreshPostsAModifiedEditFirst) {
    ItemData d("refreshpost", {RowB});
    d->loaded();
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_NAME.setAsString("bees");
    d->CDS_PlusItem.Refresh();
    EXPECT_EQ(d.other().query("select ITEM_NAME from PLUS_ITEM").at(0).at(0).bytes(), "bees");
    EXPECT_EQ(d->CDS_PlusItemITEM_NAME.asString(), "bees");
}

// After beginDestroy, closing writes neither the pending change nor the unposted edit, and reports
// no state change.
TEST(ItemWriteThrough, TeardownWritesNothing) {
    ItemData d("teardown", {RowB});
    d->loaded();
    d.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs'");
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_REMARK.setAsString("refused");
    EXPECT_NE(errorOf([&] { d->CDS_PlusItem.Post(); }), "no error");  // pending now
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_NAME.setAsString("unposted");
    int stateReports = 0;
    // The handler is hooked only now, so only reports made during teardown are counted.
    d->DataSource1.setOnStateChange([&](plusitem::db::DataSource&) { ++stateReports; });
    d.executed().clear();
    d->beginDestroy();
    d->CDS_PlusItem.close();
    EXPECT_TRUE(d.writes().empty());
    EXPECT_EQ(stateReports, 0);
    EXPECT_EQ(d.other().query("select ITEM_NAME from PLUS_ITEM").at(0).at(0).bytes(), "theirs");
}

namespace {

// postError is the exact text expected from Post, or "no error" when it succeeds.
struct HalfCharacterCase {
    const char* name;
    const char* field;
    std::string typed;  // code page 950 bytes
    std::string kept;   // empty: no value
    const char* postError;
};

class HalfCharacter : public ::testing::TestWithParam<HalfCharacterCase> {};

}  // namespace

// A lone lead byte at the end of a text is half a character: the database refuses it, so the
// field never takes it, and the row is written and read back without it.
TEST_P(HalfCharacter, FinalLeadByteIsLeftOutAndTheRowIsWritten) {
    const HalfCharacterCase& c = GetParam();
    ItemData d("half", {RowB});
    d->loaded();
    d->CDS_PlusItem.Edit();
    auto* field = d->CDS_PlusItem.findField(c.field);
    ASSERT_NE(field, nullptr);
    // Setting the text raises no error: the half character is left out silently.
    EXPECT_EQ(errorOf([&] { field->setAsString(c.typed); }), "no error");
    EXPECT_EQ(field->asString(), c.kept);
    EXPECT_EQ(field->isNull(), c.kept.empty());
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.Post(); }), c.postError);
    // The required check keeps the edit, so there is no row to read back.
    if (std::string(c.postError) != "no error") {
        return;  // the required check keeps the edit; nothing reached the database
    }
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 0);
    const auto rows = d.other().query(std::string("select ") + c.field + " from PLUS_ITEM");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].isNull(), c.kept.empty());
    if (!c.kept.empty()) {
        EXPECT_EQ(rows[0][0].bytes(), c.kept);
    }
    // Later writes and a refresh are not blocked by anything left pending.
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.Refresh(); }), "no error");
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_REMARK.setAsString("later");
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.Post(); }), "no error");
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 0);
}

// A trailing lead byte is dropped even when the text fits: ABCD plus the byte is within ITEM_ID's
// 5 bytes, and the 20-byte account keeps 19. When nothing is left, the field has no value. That
// fails the required check for ITEM_ID, with the caption in code-page bytes, but not for P_M or
// ACC_NO.
INSTANTIATE_TEST_SUITE_P(
    Item, HalfCharacter,
    ::testing::Values(
        HalfCharacterCase{"idShort", "ITEM_ID", "AB\xA4", "AB", "no error"},
        HalfCharacterCase{"idAtLimit", "ITEM_ID", "ABCD\xA4", "ABCD", "no error"},
        HalfCharacterCase{"idAlone", "ITEM_ID", "\xA4", "",
                          "Field '\xB6\xB5\xA5\xD8\xA5\x4E\xB8\xB9' must have a value"},
        // A lead byte followed by any byte is a whole character and stays.
        HalfCharacterCase{"idWholeCharacter", "ITEM_ID", "AB\xA4\x40", "AB\xA4\x40", "no error"},
        HalfCharacterCase{"idChineseThenHalf", "ITEM_ID", big5("加") + "\xA4", big5("加"),
                          "no error"},
        HalfCharacterCase{"signAlone", "P_M", "\xA4", "", "no error"},
        HalfCharacterCase{"accountShort", "ACC_NO", "11\xFE", "11", "no error"},
        HalfCharacterCase{"accountAtLimit", "ACC_NO", "1234567890123456789\x81",
                          "1234567890123456789", "no error"},
        HalfCharacterCase{"accountAlone", "ACC_NO", "\xA4", "", "no error"}),
    [](const auto& info) { return std::string(info.param.name); });
