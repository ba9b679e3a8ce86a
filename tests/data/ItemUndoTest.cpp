// Taking back the item writes the dialog made, and doing them again, against another user of the
// same server database: what each step leaves in the database (every column, the one no field
// names included) and in the record set, where the cursor stands, and a row another till changed
// in between, and a change of the user's waiting unsaved.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "ConflictTestSupport.h"
#include "ItemTestSupport.h"
#include "plusitem/db/Error.h"

using plusitem::data::ItemWriteHistory;
using plusitem::db::ChangeKind;
using plusitem::db::ConflictAnswer;
using plusitem::db::ConflictReason;
using plusitem::db::Value;
using plusitem::test::errorOf;
using plusitem::test::FaultInjection;
using plusitem::test::ItemData;
using plusitem::test::rowText;
using plusitem::test::ServerItems;

namespace {

const std::vector<std::string> RowsABC = {
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_REMARK, ITEM_GROUP) "
    "values ('A', 'ay', 'one', 'G1')",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_GROUP) values ('B', 'bee', 'G2')",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('C', 'see')",
};
const char* const Before = "A ay one G1; B bee - G2; C see - -";

void standOn(plusitem::data::PlusItemData& d, const std::string& id) {
    d.CDS_PlusItem.First();
    while (d.CDS_PlusItemITEM_ID.asString() != id && !d.CDS_PlusItem.eof()) {
        d.CDS_PlusItem.Next();
    }
    ASSERT_EQ(d.CDS_PlusItemITEM_ID.asString(), id);
}

void standOn(ServerItems& s, const std::string& id) {
    standOn(s.data(), id);
}

struct Case {
    const char* what;
    std::function<void(ServerItems&)> write;
    ChangeKind kind;
    const char* id;        // the item the status line names
    const char* written;   // the database after the write
    const char* undoneAt;  // the cursor after the take-back
    const char* redoneAt;  // the cursor after doing it again
};

std::string describe(const std::optional<ItemWriteHistory::Step>& step) {
    if (!step) {
        return "(none)";
    }
    const char* kinds[] = {"insert", "modify", "delete"};
    return std::string(kinds[static_cast<int>(step->kind)]) + " " + step->itemId +
           (step->found ? "" : " (not found)") + (step->refused ? " (refused)" : "");
}

// Changes the name of the item the cursor stands on, and posts (written through at once).
void rename(plusitem::data::PlusItemData& d, const std::string& name) {
    d.CDS_PlusItem.Edit();
    d.CDS_PlusItemITEM_NAME.setAsString(name);
    d.CDS_PlusItem.Post();
}

}  // namespace

TEST(ItemUndo, EachKindOfWriteIsTakenBackAndDoneAgain) {
    REQUIRE_SERVER();
    const Case cases[] = {
        {"a changed remark",
         [](ServerItems& s) {
             standOn(s, "A");
             s->CDS_PlusItem.Edit();
             s->CDS_PlusItemITEM_REMARK.setAsString("two");
             s->CDS_PlusItem.Post();
         },
         ChangeKind::Modify, "A", "A ay two G1; B bee - G2; C see - -", "A", "A"},
        {"a changed item ID",
         [](ServerItems& s) {
             standOn(s, "A");
             s->CDS_PlusItem.Edit();
             s->CDS_PlusItemITEM_ID.setAsString("Z");
             s->CDS_PlusItem.Post();
         },
         ChangeKind::Modify, "A", "B bee - G2; C see - -; Z ay one G1", "A", "Z"},
        {"a deleted row comes back with the column no field names",
         [](ServerItems& s) {
             standOn(s, "B");
             s->CDS_PlusItem.Delete();
         },
         ChangeKind::Delete, "B", "A ay one G1; C see - -", "B", "C"},
        {"a new row",
         [](ServerItems& s) {
             s->CDS_PlusItem.Append();
             s->CDS_PlusItemITEM_ID.setAsString("D");
             s->CDS_PlusItemITEM_NAME.setAsString("dee");
             s->CDS_PlusItem.Post();
         },
         ChangeKind::Insert, "D", "A ay one G1; B bee - G2; C see - -; D dee - -", "C", "D"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerItems s("undo" + std::to_string(n++), RowsABC);
        ItemWriteHistory& history = s->writeHistory();
        EXPECT_EQ(describe(history.undo()), "(none)");
        c.write(s);
        ASSERT_EQ(s.databaseRows(), c.written);

        const auto undone = history.undo();
        EXPECT_EQ(describe(undone), describe(ItemWriteHistory::Step{c.kind, c.id, true}));
        EXPECT_EQ(s.databaseRows(), Before);
        EXPECT_EQ(s.newId(), c.undoneAt);
        EXPECT_EQ(s->CDS_PlusItem.changeCount(), 0);
        EXPECT_EQ(describe(history.undo()), "(none)");  // one write, taken back once

        const auto redone = history.redo();
        EXPECT_EQ(redone ? redone->kind : ChangeKind::Insert, c.kind);
        EXPECT_EQ(s.databaseRows(), c.written);
        EXPECT_EQ(s.newId(), c.redoneAt);
        EXPECT_EQ(describe(history.redo()), "(none)");

        // And back once more: the record set holds what the database holds.
        history.undo();
        EXPECT_EQ(s.databaseRows(), Before);
        EXPECT_TRUE(s->CDS_PlusItem.changeCount() == 0);
        EXPECT_EQ(s.recordSetRows(), "A ay one; B bee -; C see -");
        EXPECT_TRUE(s.resolver().asked.empty());
    }
}

TEST(ItemUndo, WritesAreTakenBackLastFirstAndANewWriteEndsDoingAgain) {
    REQUIRE_SERVER();
    ServerItems s("undoorder", RowsABC);
    ItemWriteHistory& history = s->writeHistory();
    standOn(s, "A");
    s->CDS_PlusItem.Edit();
    s->CDS_PlusItemITEM_REMARK.setAsString("two");
    s->CDS_PlusItem.Post();
    s->CDS_PlusItem.Delete();  // A, as changed
    EXPECT_EQ(s.databaseRows(), "B bee - G2; C see - -");

    EXPECT_EQ(describe(history.undo()), "delete A");
    EXPECT_EQ(s.databaseRows(), "A ay two G1; B bee - G2; C see - -");
    EXPECT_EQ(describe(history.undo()), "modify A");
    EXPECT_EQ(s.databaseRows(), Before);
    EXPECT_EQ(describe(history.redo()), "modify A");
    EXPECT_EQ(s.databaseRows(), "A ay two G1; B bee - G2; C see - -");

    // A write of the user's own: the delete taken back can no longer be done again.
    standOn(s, "C");
    s->CDS_PlusItem.Edit();
    s->CDS_PlusItemITEM_NAME.setAsString("sea");
    s->CDS_PlusItem.Post();
    EXPECT_EQ(describe(history.redo()), "(none)");
    EXPECT_EQ(describe(history.undo()), "modify C");
    EXPECT_EQ(describe(history.undo()), "modify A");
    EXPECT_EQ(s.databaseRows(), Before);
}

TEST(ItemUndo, ARefreshInBetweenFindsTheRowByItsId) {
    REQUIRE_SERVER();
    ServerItems s("undorefresh", RowsABC);
    standOn(s, "B");
    s->CDS_PlusItem.Edit();
    s->CDS_PlusItemITEM_NAME.setAsString("bea");
    s->CDS_PlusItem.Post();
    s.other().exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('AA', 'theirs')");
    s->CDS_PlusItem.Refresh();
    EXPECT_EQ(describe(s->writeHistory().undo()), "modify B");
    EXPECT_EQ(s.databaseRows(), "A ay one G1; AA theirs - -; B bee - G2; C see - -");
    EXPECT_EQ(s.newId(), "B");

    // A row another till deleted (and the refresh took away) is let go, nothing written.
    s.other().exec("delete from PLUS_ITEM where ITEM_ID = 'B'");
    s->CDS_PlusItem.Refresh();
    EXPECT_EQ(describe(s->writeHistory().redo()), "modify B (not found)");
    EXPECT_EQ(describe(s->writeHistory().redo()), "(none)");
    EXPECT_EQ(s.databaseRows(), "A ay one G1; AA theirs - -; C see - -");
}

TEST(ItemUndo, ARowAnotherTillChangedSinceComesToTheConflictBox) {
    REQUIRE_SERVER();
    for (const ConflictAnswer answer :
         {ConflictAnswer::KeepMine, ConflictAnswer::TakeDatabase, ConflictAnswer::GoBack}) {
        SCOPED_TRACE(static_cast<int>(answer));
        ServerItems s("undoconflict" + std::to_string(static_cast<int>(answer)), RowsABC);
        standOn(s, "A");
        s->CDS_PlusItem.Edit();
        s->CDS_PlusItemITEM_REMARK.setAsString("two");
        s->CDS_PlusItem.Post();
        s.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'A'");
        s.resolver().answers = {answer};

        const std::string error = errorOf([&] { s->writeHistory().undo(); });
        ASSERT_EQ(s.resolver().asked.size(), 1u);
        const auto& conflict = s.resolver().asked[0].conflict;
        EXPECT_EQ(conflict.reason, ConflictReason::Changed);
        // Loaded: our values as we wrote them; mine: the row before our write.
        ASSERT_GE(conflict.loaded.size(), 8u);
        EXPECT_EQ(rowText({conflict.loaded[0], conflict.loaded[1], conflict.loaded[6]}),
                  "A ay two");
        EXPECT_EQ(rowText({conflict.mine[0], conflict.mine[1], conflict.mine[6]}), "A ay one");
        switch (answer) {
            case ConflictAnswer::KeepMine:
                // Our change taken back, onto their name.
                EXPECT_EQ(error, "no error");
                EXPECT_EQ(s.databaseRows(), "A theirs one G1; B bee - G2; C see - -");
                // Done again over the row as the take-back left it: their name stays.
                EXPECT_EQ(describe(s->writeHistory().redo()), "modify A");
                EXPECT_EQ(s.databaseRows(), "A theirs two G1; B bee - G2; C see - -");
                break;
            case ConflictAnswer::TakeDatabase:
                EXPECT_EQ(error, "no error");
                EXPECT_EQ(s.databaseRows(), "A theirs two G1; B bee - G2; C see - -");
                EXPECT_EQ(s.recordSetRows(), "A theirs two; B bee -; C see -");
                break;
            case ConflictAnswer::GoBack:
                // Pending, as a post's change would be; written with the next try.
                EXPECT_EQ(error, "Operation aborted");
                EXPECT_EQ(s.databaseRows(), "A theirs two G1; B bee - G2; C see - -");
                EXPECT_EQ(s->CDS_PlusItem.changeCount(), 1);
                s.resolver().answers = {ConflictAnswer::KeepMine};
                EXPECT_EQ(describe(s->writeHistory().undo()), "(none)");
                EXPECT_EQ(s.databaseRows(), "A theirs one G1; B bee - G2; C see - -");
                // Done again over the row as the take-back left it: their name stays.
                EXPECT_EQ(describe(s->writeHistory().redo()), "modify A");
                EXPECT_EQ(s.databaseRows(), "A theirs two G1; B bee - G2; C see - -");
                break;
        }
    }
}

// A post of the user's whose write failed waits in the change log. Written in one pass with a
// take-back, the two were once taken for each other: the waiting change became the step taken
// back, and doing it again wrote its name onto the other item. Now nothing is written until it is
// saved; then each step takes back and does again its own item only.
TEST(ItemUndo, NothingIsWrittenWhileAChangeOfTheUsersWaits) {
    FaultInjection faults;
    ItemData d("undowaiting", {"insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A', 'ay')",
                               "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')",
                               "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('C', 'see')"});
    FaultInjection::useIn(d.config());
    d->loaded();
    const auto database = [&d] {
        std::string out;
        for (const auto& r :
             d.other().query("select ITEM_ID, ITEM_NAME from PLUS_ITEM order by 1")) {
            out += (out.empty() ? "" : "; ") + rowText(r);
        }
        return out;
    };
    ItemWriteHistory& history = d->writeHistory();
    standOn(d.data(), "A");
    rename(d.data(), "ax");
    standOn(d.data(), "C");
    rename(d.data(), "sea");
    EXPECT_EQ(describe(history.undo()), "modify C");
    ASSERT_EQ(database(), "A ax; B bee; C see");

    standOn(d.data(), "B");
    faults.reset();
    faults.arm("execute", 1);
    EXPECT_NE(errorOf([&] { rename(d.data(), "bea"); }), "no error");
    ASSERT_EQ(faults.fired(), 1);
    ASSERT_EQ(d->CDS_PlusItem.changeCount(), 1);

    EXPECT_EQ(describe(history.undo()), "modify A (refused)");
    EXPECT_EQ(describe(history.redo()), "modify C (refused)");
    EXPECT_EQ(database(), "A ax; B bee; C see");
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(d->CDS_PlusItemITEM_NAME.asString(), "bea");

    // Saved, it is a step of its own, and ends what could be done again.
    d->CDS_PlusItem.ApplyUpdates(0);
    ASSERT_EQ(database(), "A ax; B bea; C see");
    EXPECT_EQ(describe(history.undo()), "modify B");
    EXPECT_EQ(database(), "A ax; B bee; C see");
    EXPECT_EQ(describe(history.undo()), "modify A");
    EXPECT_EQ(database(), "A ay; B bee; C see");
    EXPECT_EQ(describe(history.redo()), "modify A");
    EXPECT_EQ(describe(history.redo()), "modify B");
    EXPECT_EQ(describe(history.redo()), "(none)");
    EXPECT_EQ(database(), "A ax; B bea; C see");
    EXPECT_EQ(d->CDS_PlusItem.changeCount(), 0);
}

// A take-back the user went back from waits; the next post writes it along with the user's own
// change, and the box comes for it again, where the database's row is taken. The post is a step
// of its own, reported while the take-back still waited: Ctrl+Z takes the post back, Ctrl+Y does
// it again, and neither touches the other item.
TEST(ItemUndo, AStepMovesByItsOwnWriteNotByItsPlace) {
    REQUIRE_SERVER();
    ServerItems s("undoidentity", RowsABC);
    ItemWriteHistory& history = s->writeHistory();
    standOn(s, "A");
    s->CDS_PlusItem.Edit();
    s->CDS_PlusItemITEM_REMARK.setAsString("two");
    s->CDS_PlusItem.Post();
    s.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'A'");
    s.resolver().answers = {ConflictAnswer::GoBack};
    EXPECT_EQ(errorOf([&] { history.undo(); }), "Operation aborted");
    ASSERT_EQ(s->CDS_PlusItem.changeCount(), 1);

    standOn(s, "B");
    s.resolver().answers = {ConflictAnswer::TakeDatabase};
    rename(s.data(), "bea");
    ASSERT_EQ(s.resolver().asked.size(), 2u);
    ASSERT_EQ(s.databaseRows(), "A theirs two G1; B bea - G2; C see - -");

    std::optional<ItemWriteHistory::Step> step;
    EXPECT_EQ(errorOf([&] { step = history.undo(); }), "no error");
    EXPECT_EQ(describe(step), "modify B");
    EXPECT_EQ(s.databaseRows(), "A theirs two G1; B bee - G2; C see - -");
    EXPECT_EQ(errorOf([&] { step = history.redo(); }), "no error");
    EXPECT_EQ(describe(step), "modify B");
    EXPECT_EQ(s.databaseRows(), "A theirs two G1; B bea - G2; C see - -");
    EXPECT_EQ(s.resolver().asked.size(), 2u);
    EXPECT_EQ(s->CDS_PlusItem.changeCount(), 0);
}

// A deleted item comes back at its place in the list's ITEM_ID order. Rows whose code the user
// set in this dialog (a new item inserted mid-list, a code changed) stand where the user put
// them, out of that order: the place is found among the others, never next to one of those
// because its code happens to sort after the item's.
TEST(ItemUndo, ADeletedItemComesBackAtItsPlaceInTheListsOrder) {
    struct PlaceCase {
        const char* what;
        std::function<void(plusitem::data::PlusItemData&)> before;
        const char* deleted;
        const char* order;  // the record set's rows after the take-back
    };
    const auto codes = [](plusitem::data::PlusItemData& d) {
        std::string out;
        for (int r = 0; r < d.CDS_PlusItem.recordCount(); ++r) {
            out += (out.empty() ? "" : " ") + d.CDS_PlusItemITEM_ID.valueAt(r).bytes();
        }
        return out;
    };
    const PlaceCase cases[] = {
        {"nothing out of order", [](plusitem::data::PlusItemData&) {}, "0201",
         "0101 0201 0301 0401"},
        {"a new item inserted before 0301",
         [](plusitem::data::PlusItemData& d) {
             standOn(d, "0301");
             d.CDS_PlusItem.Insert();
             d.CDS_PlusItemITEM_ID.setAsString("Z001");
             d.CDS_PlusItemITEM_NAME.setAsString("new");
             d.CDS_PlusItem.Post();
         },
         "0401", "0101 0201 Z001 0301 0401"},
        {"a code changed to one that sorts last",
         [](plusitem::data::PlusItemData& d) {
             standOn(d, "0201");
             d.CDS_PlusItem.Edit();
             d.CDS_PlusItemITEM_ID.setAsString("Z002");
             d.CDS_PlusItem.Post();
         },
         "0301", "0101 Z002 0301 0401"},
    };
    int n = 0;
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows;
        for (const char* id : {"0101", "0201", "0301", "0401"}) {
            rows.push_back(std::string("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('") +
                           id + "', 'n')");
        }
        ItemData d("undoplace" + std::to_string(n++), rows);
        d->loaded();
        c.before(d.data());
        standOn(d.data(), c.deleted);
        d->CDS_PlusItem.Delete();
        EXPECT_EQ(describe(d->writeHistory().undo()), std::string("delete ") + c.deleted);
        EXPECT_EQ(codes(d.data()), c.order);
        EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), c.deleted);  // the cursor on it
    }
}
