// An item's history, read from the journal of changes: each kind of entry with the columns that
// changed as the grid shows them, newest first, the codes an item had before followed back
// through its changes of code, and a database that keeps no journal.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ItemTestSupport.h"
#include "plusitem/data/ItemHistory.h"
#include "plusitem/data/TillName.h"

using plusitem::data::ItemHistory;
using plusitem::data::ItemHistoryEntry;
using plusitem::test::ItemData;

namespace {

const std::vector<std::string> kRows = {
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, U_RATE) values ('A', 'ay', 5)",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')",
};

// An entry as "kind before>after", then each change as "label:before>after".
std::vector<std::string> shown(const std::vector<ItemHistoryEntry>& history) {
    std::vector<std::string> out;
    for (const auto& e : history) {
        std::string line = std::string(1, e.kind) + " " + e.codeBefore + ">" + e.codeAfter;
        for (const auto& c : e.changes) {
            line += " " + c.label + ":" + c.before + ">" + c.after;
        }
        out.push_back(line);
    }
    return out;
}

bool moveTo(plusitem::data::PlusItemData& d, const std::string& code) {
    auto& cds = d.CDS_PlusItem;
    for (cds.First(); !cds.eof(); cds.Next()) {
        if (d.CDS_PlusItemITEM_ID.asString() == code) {
            return true;
        }
    }
    return false;
}

void change(plusitem::data::PlusItemData& d, const std::string& code, plusitem::db::Field& field,
            const std::string& text) {
    ASSERT_TRUE(moveTo(d, code)) << code;
    d.CDS_PlusItem.Edit();
    field.setAsString(text);
    d.CDS_PlusItem.Post();
}

}  // namespace

TEST(ItemHistory, EachKindWithItsChangesAndTheCodesItHadBefore) {
    ItemData items("history", kRows);
    auto& d = items.data();
    d.loaded();
    change(d, "A", d.CDS_PlusItemU_RATE, "8.5");
    change(d, "A", d.CDS_PlusItemITEM_ID, "A2");
    // A quote in a code is a code like any other: every value is a parameter.
    change(d, "A2", d.CDS_PlusItemITEM_ID, "Q'3");
    change(d, "Q'3", d.CDS_PlusItemITEM_NAME, "ay3");
    // A new item under the old code, after the change of code, is another item's history.
    d.CDS_PlusItem.Insert();
    d.CDS_PlusItemITEM_ID.setAsString("A");
    d.CDS_PlusItemITEM_NAME.setAsString("new");
    d.CDS_PlusItem.Post();
    ASSERT_TRUE(moveTo(d, "B"));
    d.CDS_PlusItem.Delete();

    ItemHistory reader(d.SQLConnection1, d.CDS_PlusItem);
    const std::string id = d.CDS_PlusItemITEM_ID.displayName();
    const std::string name = d.CDS_PlusItemITEM_NAME.displayName();
    const std::string rate = d.CDS_PlusItemU_RATE.displayName();

    const auto renamed = reader.of("Q'3");
    ASSERT_TRUE(renamed.has_value());
    const auto lines = shown(*renamed);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "U Q'3>Q'3 " + name + ":ay>ay3");
    EXPECT_EQ(lines[1], "K A2>Q'3 " + id + ":A2>Q'3");
    EXPECT_EQ(lines[2], "K A>A2 " + id + ":A>A2");
    EXPECT_EQ(lines[3], "U A>A " + rate + ":5>8.5");
    // A new item: every column, with nothing before.
    EXPECT_EQ(lines[4].rfind("I >A " + id + ":>A " + name + ":>ay ", 0), 0u) << lines[4];
    EXPECT_NE(lines[4].find(" " + rate + ":>5 "), std::string::npos) << lines[4];
    EXPECT_NE(lines[4].find(" ITEM_GROUP:>"), std::string::npos) << lines[4];
    EXPECT_EQ((*renamed)[4].changes.size(), 8u);

    // Who and when: the dialog's writes name its till and user; the other link's none.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*renamed)[i].till, plusitem::data::tillName());
        EXPECT_EQ((*renamed)[i].dbUser, "SYSDBA");
        EXPECT_EQ((*renamed)[i].changedAt.size(), 19u) << (*renamed)[i].changedAt;
        EXPECT_EQ((*renamed)[i].changedAt.substr(4, 1), "-");
    }
    EXPECT_EQ((*renamed)[4].till, "");

    // The new item under the old code: its insert, and the change of code that left the code.
    const auto reused = reader.of("A");
    ASSERT_TRUE(reused.has_value());
    const auto reusedLines = shown(*reused);
    ASSERT_EQ(reusedLines.size(), 4u);
    EXPECT_EQ(reusedLines[0].rfind("I >A " + id + ":>A " + name + ":>new ", 0), 0u);
    EXPECT_EQ(reusedLines[1], "K A>A2 " + id + ":A>A2");
    EXPECT_EQ(reusedLines[2], "U A>A " + rate + ":5>8.5");

    const auto deleted = reader.of("B");
    ASSERT_TRUE(deleted.has_value());
    ASSERT_EQ(deleted->size(), 2u);
    EXPECT_EQ(shown(*deleted)[0].rfind("D B> " + id + ":B> " + name + ":bee> ", 0), 0u)
        << shown(*deleted)[0];

    const auto none = reader.of("ZZ");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

// A code that came back to an earlier one (A to B, then B to A) is read once, and ends.
TEST(ItemHistory, ACodeThatCameBackEndsTheChain) {
    ItemData items("historyback", kRows);
    auto& d = items.data();
    d.loaded();
    change(d, "A", d.CDS_PlusItemITEM_ID, "C");
    change(d, "C", d.CDS_PlusItemITEM_ID, "A");
    const auto history = ItemHistory(d.SQLConnection1, d.CDS_PlusItem).of("A");
    ASSERT_TRUE(history.has_value());
    const auto lines = shown(*history);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 6), "K C>A ");
    EXPECT_EQ(lines[1].substr(0, 6), "K A>C ");
    EXPECT_EQ(lines[2].substr(0, 5), "I >A ");
}

TEST(ItemHistory, ADatabaseWithoutTheJournalHasNone) {
    ItemData items("historynone", kRows);
    items.other().exec("drop trigger PLUS_ITEM_CHANGED");
    items.other().exec("drop table PLUS_ITEM_JOURNAL");
    auto& d = items.data();
    d.loaded();
    EXPECT_FALSE(ItemHistory(d.SQLConnection1, d.CDS_PlusItem).of("A").has_value());
}
