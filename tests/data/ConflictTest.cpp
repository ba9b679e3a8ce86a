// Refused writes of the item record set settled by the user's answer, against another user of the
// same server database: why each was refused, what each answer leaves in the database and in the
// record set, and where the cursor (and so the last item ID) ends up.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ConflictTestSupport.h"
#include "plusitem/db/Error.h"

using plusitem::db::ChangeKind;
using plusitem::db::ConflictAnswer;
using plusitem::db::ConflictReason;
using plusitem::db::Value;
using plusitem::test::Asked;
using plusitem::test::errorOf;
using plusitem::test::rowText;
using plusitem::test::ServerItems;

namespace {

const char* const RefusedText = "Record not found or changed by another user";
const char* const Aborted = "Operation aborted";

const std::vector<std::string> RowsBD = {
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, P_M, AUTO_SHOW, U_RATE, ITEM_GROUP) "
    "values ('B', 'bee', '+', 'Y', 2.5, 'G1')",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('D', 'dee')",
};

// ITEM_ID, ITEM_NAME, ITEM_REMARK and ITEM_GROUP of a row in the record set's column order.
std::string idNameRemarkGroup(const std::vector<Value>& row) {
    if (row.size() < 8) {
        return "(no row)";
    }
    return rowText({row[0], row[1], row[6], row[7]});
}

std::string currentOf(const Asked& asked) {
    return asked.conflict.current ? idNameRemarkGroup(*asked.conflict.current) : "(gone)";
}

// Our writes: a changed remark on B, a new row N, B's ITEM_ID changed to D's.
void ourRemark(ServerItems& s) {
    s->CDS_PlusItem.First();
    s->CDS_PlusItem.Edit();
    s->CDS_PlusItemITEM_REMARK.setAsString("mine");
    s->CDS_PlusItem.Post();
}
void ourNewRow(ServerItems& s) {
    s->CDS_PlusItem.Append();
    s->CDS_PlusItemITEM_ID.setAsString("N");
    s->CDS_PlusItemITEM_NAME.setAsString("ours");
    s->CDS_PlusItem.Post();
}
void ourIdChange(ServerItems& s) {
    s->CDS_PlusItem.First();
    s->CDS_PlusItem.Edit();
    s->CDS_PlusItemITEM_ID.setAsString("D");
    s->CDS_PlusItem.Post();
}

struct ReasonCase {
    const char* name;
    std::function<void(ServerItems&)> other;  // after our load, before our write
    std::function<void(ServerItems&)> ours;
    ConflictAnswer answer;
    // While the box is up (the first time).
    std::function<void(ServerItems&)> whileAsked;
    ConflictReason reason;
    ChangeKind kind;
    std::string cursor;   // ITEM_ID of the current record while asked
    std::string current;  // the database's row shown
    std::string error;    // what the write raised
    int pending;
    std::string newId;  // the last item ID on closing now
    std::string database;
    std::string recordSet;
};

void othersName(ServerItems& s) {
    s.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");
}
void othersDelete(ServerItems& s) {
    s.other().exec("delete from PLUS_ITEM where ITEM_ID = 'B'");
}
void othersNewRow(ServerItems& s) {
    s.other().exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('N', 'theirs')");
}
void othersHold(ServerItems& s) {
    s.other().hold("update PLUS_ITEM set ITEM_NAME = 'held' where ITEM_ID = 'B'");
}
void nothing(ServerItems&) {}
void othersRollBack(ServerItems& s) {
    s.other().release();
}

const auto Keep = ConflictAnswer::KeepMine;
const auto Take = ConflictAnswer::TakeDatabase;
const auto Back = ConflictAnswer::GoBack;

const std::string BD = "B bee - G1; D dee - -";
const std::string BDN = "B bee - G1; D dee - -; N theirs - -";

std::vector<ReasonCase> reasonCases() {
    const auto changed = ConflictReason::Changed;
    const auto deleted = ConflictReason::Deleted;
    const auto duplicate = ConflictReason::Duplicate;
    const auto locked = ConflictReason::Locked;
    const auto modify = ChangeKind::Modify;
    const auto insert = ChangeKind::Insert;
    return {
        // Changed: keep mine writes our remark onto their name.
        {"ChangedKeepMine", othersName, ourRemark, Keep, nothing, changed, modify, "B",
         "B theirs - G1", "no error", 0, "B", "B theirs mine G1; D dee - -",
         "B theirs mine; D dee -"},
        {"ChangedTakeDatabase", othersName, ourRemark, Take, nothing, changed, modify, "B",
         "B theirs - G1", "no error", 0, "B", "B theirs - G1; D dee - -", "B theirs -; D dee -"},
        {"ChangedGoBack", othersName, ourRemark, Back, nothing, changed, modify, "B",
         "B theirs - G1", Aborted, 1, "B", "B theirs - G1; D dee - -", "B bee mine; D dee -"},
        // Deleted: keep mine inserts our row again, with the unseen group as loaded.
        {"DeletedKeepMine", othersDelete, ourRemark, Keep, nothing, deleted, modify, "B", "(gone)",
         "no error", 0, "B", "B bee mine G1; D dee - -", "B bee mine; D dee -"},
        {"DeletedTakeDatabase", othersDelete, ourRemark, Take, nothing, deleted, modify, "B",
         "(gone)", "no error", 0, "D", "D dee - -", "D dee -"},
        {"DeletedGoBack", othersDelete, ourRemark, Back, nothing, deleted, modify, "B", "(gone)",
         Aborted, 1, "B", "D dee - -", "B bee mine; D dee -"},
        // Duplicate on insert: the row shown is theirs, holding our key; keep mine is not offered.
        {"DuplicateInsertKeepMine", othersNewRow, ourNewRow, Keep, nothing, duplicate, insert, "N",
         "N theirs - -", Aborted, 1, "N", BDN, "B bee -; D dee -; N ours -"},
        {"DuplicateInsertTakeDatabase", othersNewRow, ourNewRow, Take, nothing, duplicate, insert,
         "N", "N theirs - -", "no error", 0, "D", BDN, "B bee -; D dee -"},
        {"DuplicateInsertGoBack", othersNewRow, ourNewRow, Back, nothing, duplicate, insert, "N",
         "N theirs - -", Aborted, 1, "N", BDN, "B bee -; D dee -; N ours -"},
        // Duplicate on an ITEM_ID change: the row shown is ours as the database holds it.
        {"DuplicateIdKeepMine", nothing, ourIdChange, Keep, nothing, duplicate, modify, "D",
         "B bee - G1", Aborted, 1, "D", BD, "D bee -; D dee -"},
        {"DuplicateIdTakeDatabase", nothing, ourIdChange, Take, nothing, duplicate, modify, "D",
         "B bee - G1", "no error", 0, "B", BD, "B bee -; D dee -"},
        {"DuplicateIdGoBack", nothing, ourIdChange, Back, nothing, duplicate, modify, "D",
         "B bee - G1", Aborted, 1, "D", BD, "D bee -; D dee -"},
        // Locked: the other user's change is not committed; the row shown is the committed one.
        // Keep mine tries again once the other user has given up.
        {"LockedKeepMine", othersHold, ourRemark, Keep, othersRollBack, locked, modify, "B",
         "B bee - G1", "no error", 0, "B", "B bee mine G1; D dee - -", "B bee mine; D dee -"},
        {"LockedTakeDatabase", othersHold, ourRemark, Take, nothing, locked, modify, "B",
         "B bee - G1", "no error", 0, "B", BD, "B bee -; D dee -"},
        {"LockedGoBack", othersHold, ourRemark, Back, nothing, locked, modify, "B", "B bee - G1",
         Aborted, 1, "B", BD, "B bee mine; D dee -"},
    };
}

class RefusedWrite : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(RefusedWrite, AnswerDecidesWhatIsWritten) {
    REQUIRE_SERVER();
    const ReasonCase& c = GetParam();
    // No wait on a locked row: the refusal comes at once.
    ServerItems s(std::string("reason") + c.name, RowsBD, "WaitOnLocks=False\n");
    c.other(s);
    s.resolver().answers = {c.answer};
    s.resolver().whileAsked = [&](int n) {
        if (n == 0) {
            c.whileAsked(s);
        }
    };
    EXPECT_EQ(errorOf([&] { c.ours(s); }), c.error);

    ASSERT_EQ(s.resolver().asked.size(), 1u);
    const Asked& asked = s.resolver().asked[0];
    EXPECT_EQ(asked.conflict.reason, c.reason);
    EXPECT_EQ(asked.conflict.kind, c.kind);
    EXPECT_EQ(asked.cursorItemId, c.cursor);
    EXPECT_EQ(currentOf(asked), c.current);
    if (c.reason == ConflictReason::Changed || c.reason == ConflictReason::Deleted) {
        EXPECT_EQ(asked.conflict.message, RefusedText);
    } else {
        EXPECT_EQ(asked.conflict.message.rfind("SQL Server Error: ", 0), 0u)
            << asked.conflict.message;
    }
    EXPECT_EQ(asked.conflict.canKeepMine(), c.reason != ConflictReason::Duplicate);
    EXPECT_EQ(asked.conflict.loaded.empty(), c.kind == ChangeKind::Insert);
    EXPECT_FALSE(asked.conflict.mine.empty());

    EXPECT_EQ(s->CDS_PlusItem.changeCount(), c.pending);
    EXPECT_EQ(s->CDS_PlusItem.state(), plusitem::db::DataSetState::Browse);
    EXPECT_FALSE(s->SQLConnection1.inTransaction());
    EXPECT_EQ(s.newId(), c.newId);
    EXPECT_EQ(s.recordSetRows(), c.recordSet);
    s.other().release();  // a change still held is given up
    EXPECT_EQ(s.databaseRows(), c.database);
}

INSTANTIATE_TEST_SUITE_P(ReasonByAnswer, RefusedWrite, ::testing::ValuesIn(reasonCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Waiting for the row (the bounded lock wait) ends in the same refusal as not waiting at all.
TEST(RefusedWrite, ALockWaitThatRunsOutIsLocked) {
    REQUIRE_SERVER();
    ServerItems s("lockwaitout", RowsBD, "WaitOnLocks=True\nLock Timeout=1\n");
    othersHold(s);
    s.resolver().answers = {Back};
    EXPECT_EQ(errorOf([&] { ourRemark(s); }), Aborted);
    ASSERT_EQ(s.resolver().asked.size(), 1u);
    EXPECT_EQ(s.resolver().asked[0].conflict.reason, ConflictReason::Locked);
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 1);
    s.other().release();
    EXPECT_EQ(s.databaseRows(), BD);
}

// The wait ends because the holder committed: the reason is what the row is now, asked once.
struct HolderCommitsCase {
    const char* name;
    const char* held;
    ConflictReason reason;
    std::string current;
};

class HolderCommits : public testing::TestWithParam<HolderCommitsCase> {};

TEST_P(HolderCommits, TheReasonFollowsTheRowAsItIsNow) {
    REQUIRE_SERVER();
    const HolderCommitsCase& c = GetParam();
    ServerItems s("holdercommits", RowsBD, "WaitOnLocks=True\nLock Timeout=3\n");
    s.other().hold(c.held);
    s.resolver().answers = {Back};
    std::thread committer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        s.other().commit();
    });
    const std::string error = errorOf([&] { ourRemark(s); });
    committer.join();
    EXPECT_EQ(error, Aborted);
    ASSERT_EQ(s.resolver().asked.size(), 1u);
    EXPECT_EQ(s.resolver().asked[0].conflict.reason, c.reason);
    EXPECT_EQ(currentOf(s.resolver().asked[0]), c.current);
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Server, HolderCommits,
    testing::Values(HolderCommitsCase{"Changed",
                                      "update PLUS_ITEM set ITEM_NAME = 'held' where ITEM_ID = 'B'",
                                      ConflictReason::Changed, "B held - G1"},
                    HolderCommitsCase{"Deleted", "delete from PLUS_ITEM where ITEM_ID = 'B'",
                                      ConflictReason::Deleted, "(gone)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedWrite, OurDeleteOfARowAlreadyDeletedCountsAsDone) {
    REQUIRE_SERVER();
    ServerItems s("deletegone", RowsBD);
    othersDelete(s);
    EXPECT_EQ(errorOf([&] { s->CDS_PlusItem.Delete(); }), "no error");
    EXPECT_TRUE(s.resolver().asked.empty());
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 0);
    EXPECT_EQ(s.newId(), "D");
    // Nothing pending blocks the next write.
    s->CDS_PlusItem.Edit();
    s->CDS_PlusItemITEM_REMARK.setAsString("next");
    s->CDS_PlusItem.Post();
    EXPECT_EQ(s.databaseRows(), "D dee next -");
}

TEST(RefusedWrite, OurDeleteOfAChangedRow) {
    REQUIRE_SERVER();
    for (const ConflictAnswer answer : {Keep, Take}) {
        ServerItems s(answer == Keep ? "deletechangedkeep" : "deletechangedtake", RowsBD);
        othersName(s);
        s->CDS_PlusItem.First();
        s.resolver().answers = {answer};
        EXPECT_EQ(errorOf([&] { s->CDS_PlusItem.Delete(); }), "no error");
        ASSERT_EQ(s.resolver().asked.size(), 1u);
        const Asked& asked = s.resolver().asked[0];
        EXPECT_EQ(asked.conflict.reason, ConflictReason::Changed);
        EXPECT_EQ(asked.conflict.kind, ChangeKind::Delete);
        EXPECT_TRUE(asked.conflict.mine.empty());
        EXPECT_EQ(idNameRemarkGroup(asked.conflict.loaded), "B bee - G1");
        EXPECT_EQ(currentOf(asked), "B theirs - G1");
        EXPECT_EQ(s->CDS_PlusItem.changeCount(), 0);
        if (answer == Keep) {
            // Deleted as it is now.
            EXPECT_EQ(s.databaseRows(), "D dee - -");
            EXPECT_EQ(s.recordSetRows(), "D dee -");
            EXPECT_EQ(s.newId(), "D");
        } else {
            // The row comes back where it stood, as the database holds it, with the cursor on it.
            EXPECT_EQ(s.databaseRows(), "B theirs - G1; D dee - -");
            EXPECT_EQ(s.recordSetRows(), "B theirs -; D dee -");
            EXPECT_EQ(s.newId(), "B");
        }
    }
}

TEST(RefusedWrite, KeepMineWritesOnlyOurFieldsCheckedAgainstTheValuesShown) {
    REQUIRE_SERVER();
    ServerItems s("merge", RowsBD);
    std::vector<std::string> updates;
    s->SQLConnection1.setTraceHandler([&](const std::string& sql, const std::vector<Value>&) {
        if (sql.rfind("update", 0) == 0) {
            updates.push_back(sql);
        }
    });
    s.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs', U_RATE = 7 where ITEM_ID = 'B'");
    s.resolver().answers = {Keep};
    ourRemark(s);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].rfind("update \"PLUS_ITEM\" set \"ITEM_REMARK\" = ? where", 0), 0u)
        << updates[1];
    const auto row = s.other().query(
        "select ITEM_NAME, U_RATE, ITEM_REMARK, P_M, ITEM_GROUP from PLUS_ITEM where ITEM_ID = "
        "'B'");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].bytes(), "theirs");
    EXPECT_EQ(row[0][1], Value::real(7));
    EXPECT_EQ(row[0][2].bytes(), "mine");
    EXPECT_EQ(row[0][3].bytes(), "+");
    EXPECT_EQ(row[0][4].bytes(), "G1");
    // The record set holds the merged row.
    EXPECT_EQ(s->CDS_PlusItemITEM_NAME.asString(), "theirs");
    EXPECT_EQ(s->CDS_PlusItemU_RATE.asFloat(), 7);
    EXPECT_EQ(s->CDS_PlusItemITEM_REMARK.asString(), "mine");
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 0);
    // And it is in step with the database: the next change is written without a conflict.
    s->CDS_PlusItem.Edit();
    s->CDS_PlusItemITEM_NAME.setAsString("merged");
    s->CDS_PlusItem.Post();
    EXPECT_EQ(s.resolver().asked.size(), 1u);
    EXPECT_EQ(s.databaseRows(), "B merged mine G1; D dee - -");
}

TEST(RefusedWrite, RowChangedAgainWhileTheBoxIsUpIsAskedAgainWithTheNewerValues) {
    REQUIRE_SERVER();
    ServerItems s("again", RowsBD);
    othersName(s);
    s.resolver().answers = {Keep, Keep};
    s.resolver().whileAsked = [&](int n) {
        if (n == 0) {
            s.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs2' where ITEM_ID = 'B'");
        }
    };
    EXPECT_EQ(errorOf([&] { ourRemark(s); }), "no error");
    ASSERT_EQ(s.resolver().asked.size(), 2u);
    EXPECT_EQ(currentOf(s.resolver().asked[0]), "B theirs - G1");
    EXPECT_EQ(s.resolver().asked[1].conflict.reason, ConflictReason::Changed);
    EXPECT_EQ(currentOf(s.resolver().asked[1]), "B theirs2 - G1");
    // Neither of the other user's names was overwritten: only our remark was written.
    EXPECT_EQ(s.databaseRows(), "B theirs2 mine G1; D dee - -");
    EXPECT_EQ(s.recordSetRows(), "B theirs2 mine; D dee -");
    EXPECT_EQ(s.newId(), "B");
}

// Keep mine answered while the row keeps changing, then going back: our change stays pending and
// shown; nothing the user does in browse afterwards (Esc cancels nothing there) drops it.
TEST(RefusedWrite, KeepMineMetByNewerChangesThenGoingBackKeepsOurChange) {
    REQUIRE_SERVER();
    ServerItems s("keepthenback", RowsBD);
    othersName(s);
    s.resolver().answers = {Keep, Keep, Back};
    s.resolver().whileAsked = [&](int n) {
        s.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs" + std::to_string(n + 2) +
                       "' where ITEM_ID = 'B'");
    };
    EXPECT_EQ(errorOf([&] { ourRemark(s); }), Aborted);
    ASSERT_EQ(s.resolver().asked.size(), 3u);
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(s->CDS_PlusItem.state(), plusitem::db::DataSetState::Browse);
    EXPECT_EQ(s.recordSetRows(), "B theirs2 mine; D dee -");
    s->CDS_PlusItem.Cancel();
    s->CDS_PlusItem.Cancel();
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(s.recordSetRows(), "B theirs2 mine; D dee -");
    // The next write sends it, checked against the row as shown when we went back.
    s.resolver().answers = {Keep};
    s.resolver().whileAsked = nullptr;
    s->CDS_PlusItem.Refresh();
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 0);
    EXPECT_EQ(s.databaseRows(), "B theirs4 mine G1; D dee - -");
}

TEST(RefusedWrite, TwoRefusedChangesInOnePostAreAskedInChangeLogOrderOnTheirRows) {
    REQUIRE_SERVER();
    ServerItems s("two", RowsBD);
    othersName(s);
    s.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'D'");
    EXPECT_EQ(errorOf([&] { ourRemark(s); }), Aborted);  // we go back: B stays pending
    ASSERT_EQ(s.resolver().asked.size(), 1u);
    ASSERT_EQ(s->CDS_PlusItem.changeCount(), 1);

    s.resolver().asked.clear();
    s.resolver().answers = {Take, Keep};
    s->CDS_PlusItem.Last();
    s->CDS_PlusItem.Edit();
    s->CDS_PlusItemITEM_REMARK.setAsString("mine");
    EXPECT_EQ(errorOf([&] { s->CDS_PlusItem.Post(); }), "no error");
    ASSERT_EQ(s.resolver().asked.size(), 2u);
    EXPECT_EQ(s.resolver().asked[0].cursorItemId, "B");
    EXPECT_EQ(s.resolver().asked[1].cursorItemId, "D");
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 0);
    EXPECT_EQ(s.databaseRows(), "B theirs - G1; D theirs mine -");
    EXPECT_EQ(s.recordSetRows(), "B theirs -; D theirs mine");
    EXPECT_EQ(s.newId(), "D");
}

TEST(RefusedWrite, RefreshWritesAPendingChangeFirst) {
    REQUIRE_SERVER();
    ServerItems s("refresh", RowsBD);
    othersName(s);
    EXPECT_EQ(errorOf([&] { ourRemark(s); }), Aborted);  // we go back: pending
    s.other().exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A', 'aye')");
    s->CDS_PlusItem.Last();

    // Going back stops the refresh: nothing re-read, the change still pending, nothing more said.
    s.resolver().asked.clear();
    EXPECT_EQ(errorOf([&] { s->CDS_PlusItem.Refresh(); }), Aborted);
    ASSERT_EQ(s.resolver().asked.size(), 1u);
    EXPECT_EQ(s.resolver().asked[0].cursorItemId, "B");
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(s.recordSetRows(), "B bee mine; D dee -");
    EXPECT_EQ(s.newId(), "B");

    // Keeping ours writes it, then every row is read again; the cursor keeps its place.
    s.resolver().answers = {Keep};
    EXPECT_EQ(errorOf([&] { s->CDS_PlusItem.Refresh(); }), "no error");
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 0);
    EXPECT_EQ(s.recordSetRows(), "A aye -; B theirs mine; D dee -");
    EXPECT_EQ(s.databaseRows(), "A aye - -; B theirs mine G1; D dee - -");
    EXPECT_EQ(s.newId(), "A");
}

TEST(RefusedWrite, TableLinesShowEachVersionWithItsAccountName) {
    REQUIRE_SERVER();
    ServerItems s("lines", {"insert into ACC_KIND (ACC_NO, ACC_NAME) values ('1101', 'cash')",
                            "insert into ACC_KIND (ACC_NO, ACC_NAME) values ('6131', 'freight')",
                            "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO, U_RATE) "
                            "values ('B', 'bee', '1101', 2.5)"});
    s.other().exec("update PLUS_ITEM set ACC_NO = '6131' where ITEM_ID = 'B'");
    std::vector<const plusitem::db::Field*> fields;
    for (const auto& f : s->CDS_PlusItem.fields()) {
        fields.push_back(f.get());
    }
    std::vector<plusitem::db::ConflictLine> lines;
    s.resolver().whileAsked = [&](int) {
        lines = s->conflictLines(fields, s.resolver().asked.back().conflict);
    };
    EXPECT_EQ(errorOf([&] { ourRemark(s); }), Aborted);
    ASSERT_EQ(lines.size(), 8u);
    auto text = [](const plusitem::db::ConflictLine& l) {
        return l.loaded + "|" + l.mine + "|" + l.current;
    };
    EXPECT_EQ(lines[0].label, plusitem::test::big5("項目代號"));
    EXPECT_EQ(text(lines[0]), "B|B|B");
    EXPECT_EQ(text(lines[3]), "1101|1101|6131");
    EXPECT_EQ(lines[4].label, plusitem::test::big5("科目名稱"));
    EXPECT_EQ(text(lines[4]), "cash|cash|freight");
    EXPECT_EQ(text(lines[6]), "2.5|2.5|2.5");
    EXPECT_EQ(text(lines[7]), "|mine|");
}

}  // namespace
