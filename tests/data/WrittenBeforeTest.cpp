// A change whose write reached the database while its answer was lost (a broken connection, a
// time-out) is recognised when it is written again: the database holds exactly our values, so
// it counts as done, with no question and no second write.

#include <gtest/gtest.h>

#include "ItemTestSupport.h"
#include "plusitem/db/Error.h"

using plusitem::test::errorOf;
using plusitem::test::FaultInjection;
using plusitem::test::ItemData;

namespace {

const char* const Items[] = {
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, P_M) values ('A', 'ay', '+')",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, P_M) values ('B', 'bee', '+')"};

std::string remarks(ItemData& d) {
    std::string out;
    for (const auto& r : d.other().query("select ITEM_ID, ITEM_REMARK from PLUS_ITEM order by 1")) {
        out += r[0].bytes() + "=" + (r[1].isNull() ? "-" : r[1].bytes()) + ";";
    }
    return out;
}

}  // namespace

// The commit of a post is made and its answer lost: the post fails and the change stays
// pending; written again, the row is found to hold our values already and the change is done.
TEST(WrittenBefore, ACommitWhoseAnswerWasLostIsDoneOnTheNextTry) {
    FaultInjection faults;
    ItemData d("lostanswer", {Items[0], Items[1]});
    FaultInjection::useIn(d.config());
    d->loaded();
    faults.reset();
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_REMARK.setAsString("mine");
    faults.arm("commit answer", 1);
    EXPECT_NE(errorOf([&] { d->CDS_PlusItem.Post(); }), "no error");
    EXPECT_EQ(faults.fired(), 1);
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(remarks(d), "A=mine;B=-;");

    d.executed().clear();
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.ApplyUpdates(0); }), "no error");
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 0);
    EXPECT_EQ(remarks(d), "A=mine;B=-;");
    EXPECT_EQ(d->CDS_PlusItemITEM_REMARK.asString(), "mine");
}

// Another terminal wrote exactly what we were to write: nothing to settle either. Anything else
// it wrote is still a clash.
TEST(WrittenBefore, TheSameValuesWrittenElsewhereCountAsDone) {
    ItemData d("samevalues", {Items[0], Items[1]});
    d->loaded();
    d.other().exec("update PLUS_ITEM set ITEM_REMARK = 'mine' where ITEM_ID = 'A'");
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_REMARK.setAsString("mine");
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.Post(); }), "no error");
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 0);

    d.other().exec("update PLUS_ITEM set ITEM_REMARK = 'theirs' where ITEM_ID = 'B'");
    d->CDS_PlusItem.Next();
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_REMARK.setAsString("mine");
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.Post(); }),
              "Record not found or changed by another user");
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(remarks(d), "A=mine;B=theirs;");
}

// A new item whose insert reached the database before: its key holds exactly our row.
TEST(WrittenBefore, AnInsertThatReachedTheDatabaseIsDone) {
    FaultInjection faults;
    ItemData d("lostinsert", {Items[0]});
    FaultInjection::useIn(d.config());
    d->loaded();
    faults.reset();
    d->CDS_PlusItem.Append();
    d->CDS_PlusItemITEM_ID.setAsString("C");
    d->CDS_PlusItemITEM_NAME.setAsString("sea");
    faults.arm("commit answer", 1);
    EXPECT_NE(errorOf([&] { d->CDS_PlusItem.Post(); }), "no error");
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(errorOf([&] { d->CDS_PlusItem.ApplyUpdates(0); }), "no error");
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 0);
    EXPECT_EQ(d.other()
                  .query("select count(*) from PLUS_ITEM where ITEM_ID = 'C'")[0][0]
                  .integerValue()
                  .raw,
              1);
}
