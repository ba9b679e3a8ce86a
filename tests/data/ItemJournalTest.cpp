// The journal of changes the database keeps (sql/live-updates.sql): one entry per row the dialog
// writes, in the writer's own transaction, with the kind, the code before and after, the columns
// that changed with their values before and after, the database user and the till the dialog
// names at each connect. Embedded and through the test server.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConflictTestSupport.h"
#include "ItemTestSupport.h"
#include "plusitem/data/TillName.h"

using plusitem::data::tillName;
using plusitem::test::DirectLink;
using plusitem::test::ItemData;

namespace {

const char* const kEntries =
    "select CHANGE_KIND, ITEM_ID_BEFORE, ITEM_ID_AFTER, CHANGED_COLUMNS, ITEM_NAME_BEFORE, "
    "ITEM_NAME_AFTER, U_RATE_BEFORE, U_RATE_AFTER, TILL, DB_USER, CHANGED_AT, CLIENT_ADDRESS "
    "from PLUS_ITEM_JOURNAL order by JOURNAL_NO";

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string text(const plusitem::db::Value& v) {
    if (v.isNull()) {
        return "-";
    }
    if (v.isText()) {
        return v.bytes();
    }
    return std::to_string(static_cast<int>(v.realValue()));
}

// Each entry as "kind before>after [columns] name:before>after rate:before>after".
std::vector<std::string> entries(DirectLink& link) {
    std::vector<std::string> out;
    for (const auto& r : link.query(kEntries)) {
        out.push_back(text(r[0]) + " " + text(r[1]) + ">" + text(r[2]) + " [" + text(r[3]) +
                      "] name:" + text(r[4]) + ">" + text(r[5]) + " rate:" + text(r[6]) + ">" +
                      text(r[7]));
    }
    return out;
}

void writeEveryKind(plusitem::data::PlusItemData& d) {
    auto& cds = d.CDS_PlusItem;
    cds.First();  // A
    cds.Edit();
    d.CDS_PlusItemU_RATE.setAsString("8");
    cds.Post();
    cds.Next();  // B
    cds.Edit();
    d.CDS_PlusItemITEM_ID.setAsString("B9");
    cds.Post();
    cds.Last();  // D
    cds.Delete();
    cds.Insert();
    d.CDS_PlusItemITEM_ID.setAsString("N1");
    d.CDS_PlusItemITEM_NAME.setAsString("new");
    cds.Post();
}

const std::vector<std::string> kRows = {
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, U_RATE) values ('A', 'ay', 5)",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('D', 'dee')",
};

const std::vector<std::string> kExpected = {
    "I ->A [ITEM_ID,ITEM_NAME,P_M,ACC_NO,AUTO_SHOW,U_RATE,ITEM_REMARK,ITEM_GROUP] name:->ay "
    "rate:->5",
    "I ->B [ITEM_ID,ITEM_NAME,P_M,ACC_NO,AUTO_SHOW,U_RATE,ITEM_REMARK,ITEM_GROUP] name:->bee "
    "rate:->-",
    "I ->D [ITEM_ID,ITEM_NAME,P_M,ACC_NO,AUTO_SHOW,U_RATE,ITEM_REMARK,ITEM_GROUP] name:->dee "
    "rate:->-",
    "U A>A [U_RATE] name:->- rate:5>8",
    "K B>B9 [ITEM_ID] name:->- rate:->-",
    "D D>- [ITEM_ID,ITEM_NAME,P_M,ACC_NO,AUTO_SHOW,U_RATE,ITEM_REMARK,ITEM_GROUP] name:dee>- "
    "rate:->-",
    "I ->N1 [ITEM_ID,ITEM_NAME,P_M,ACC_NO,AUTO_SHOW,U_RATE,ITEM_REMARK,ITEM_GROUP] name:->new "
    "rate:->0",
};

}  // namespace

TEST(ItemJournal, EveryWriteIsJournaledWithItsTill) {
    ItemData items("journal", kRows);
    items->loaded();
    writeEveryKind(items.data());
    EXPECT_EQ(entries(items.other()), kExpected);
    const auto rows = items.other().query(kEntries);
    ASSERT_EQ(rows.size(), kExpected.size());
    // The other link names no till; the dialog's writes name this machine, user and program.
    EXPECT_TRUE(rows[0][8].isNull());
    const std::string till = tillName();
    EXPECT_NE(till.find("/data_tests"), std::string::npos) << till;
    for (std::size_t i = 3; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][8].bytes(), till);
        EXPECT_EQ(rows[i][9].bytes(), "SYSDBA");
        EXPECT_FALSE(rows[i][10].isNull());
    }
}

TEST(ItemJournal, ThroughTheServerTheClientsAddressIsKept) {
    if (plusitem::test::serverSettings().host.empty()) {
        GTEST_SKIP() << "no Firebird server for this run: set PLUSITEM_FB_SERVER=127.0.0.1";
    }
    plusitem::test::ServerItems items("journalserver", kRows);
    writeEveryKind(items.data());
    EXPECT_EQ(entries(items.other()), kExpected);
    const auto rows = items.other().query(kEntries);
    ASSERT_EQ(rows.size(), kExpected.size());
    EXPECT_EQ(rows.back()[8].bytes(), tillName());
    EXPECT_EQ(rows.back()[11].bytes().rfind("127.0.0.1", 0), 0u) << rows.back()[11].bytes();
}

// A change rolled back leaves no entry: the journal is written in the writer's transaction.
TEST(ItemJournal, ARolledBackChangeLeavesNoEntry) {
    ItemData items("journalrollback", kRows);
    items.other().hold("update PLUS_ITEM set ITEM_NAME = 'never' where ITEM_ID = 'A'");
    items.other().release();
    EXPECT_EQ(entries(items.other()).size(), 3u);
}

// The script is safe to run again, and upgrades a database that has the earlier trigger alone:
// writes are journaled once, and the alert is still posted.
TEST(ItemJournal, TheScriptUpgradesTheEarlierTriggerAndRunsTwice) {
    const std::string earlier =
        "SET TERM ^ ;\nCREATE OR ALTER TRIGGER PLUS_ITEM_CHANGED FOR PLUS_ITEM ACTIVE AFTER INSERT "
        "OR UPDATE OR DELETE POSITION 0 AS BEGIN POST_EVENT 'PLUS_ITEM_CHANGED'; END^\nSET TERM "
        "; ^\nCOMMIT;\n";
    const std::string script = fileText(PLUSITEM_LIVE_UPDATES_SQL);
    plusitem::test::TestDatabase db(
        "journalupgrade", fileText(PLUSITEM_SCHEMA_SQL) + "\nCOMMIT;\n" + earlier + script + script,
        false);
    DirectLink link(db.path());
    link.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A', 'ay')");
    EXPECT_EQ(entries(link),
              std::vector<std::string>{"I ->A [ITEM_ID,ITEM_NAME,P_M,ACC_NO,AUTO_SHOW,U_RATE,"
                                       "ITEM_REMARK,ITEM_GROUP] name:->ay rate:->-"});
}
