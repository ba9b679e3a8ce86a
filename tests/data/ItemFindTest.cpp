// Finding an item by what the user types, in the record set's rows: the start of its code, or any
// part of its name or remark; code page 950 character by character.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "ItemTestSupport.h"
#include "plusitem/db/RecordFinder.h"

using plusitem::db::RecordFinder;
using plusitem::test::big5;
using plusitem::test::ItemData;

namespace {

// 乙 is A4 41 and 功 is A5 5C: their second bytes look like "A" and "\", which no text here holds
// otherwise. FA 40 is a user-defined character.
std::vector<std::string> items() {
    return {
        "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_REMARK) values ('K01', '" +
            big5("丐幫折扣") + "', 'first')",
        "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_REMARK) values ('L02', '" +
            big5("功能費") + "', 'Office')",
        "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_REMARK) values ('M03', 'x" +
            std::string("\xFA\x40") + "y', null)",
        "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_REMARK) values ('XA1', 'plus', '" +
            big5("甲乙") + "')",
    };
}

struct Case {
    const char* what;
    std::string text;  // code page 950 bytes
    int from;
    RecordFinder::Direction direction;
    int record;  // -1: none
    bool wrapped;
};

void expectFinds(const RecordFinder& finder, std::span<const Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = finder.find(c.text, c.from, c.direction);
        if (c.record < 0) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->record, c.record);
        EXPECT_EQ(found->wrapped, c.wrapped);
    }
}

}  // namespace

TEST(ItemFind, ByCodeNameAndRemark) {
    ItemData d("find", items());
    d->loaded();
    const RecordFinder finder(d->CDS_PlusItem, {&d->CDS_PlusItemITEM_ID},
                              {&d->CDS_PlusItemITEM_NAME, &d->CDS_PlusItemITEM_REMARK});
    using D = RecordFinder::Direction;
    const Case cases[] = {
        {"code prefix", "K0", 0, D::Forward, 0, false},
        {"code prefix without regard to case", "l0", 0, D::Forward, 1, false},
        {"code only from its start", "01", 0, D::Forward, -1, false},
        {"name part, Chinese", big5("折扣"), 0, D::Forward, 0, false},
        {"remark part without regard to case", "office", 0, D::Forward, 1, false},
        {"remark, Chinese", big5("乙"), 0, D::Forward, 3, false},
        {"a letter never matches half of a character", "a", 0, D::Forward, -1, false},
        {"a backslash never matches half of a character", "\\", 0, D::Forward, -1, false},
        {"a user-defined character", "\xFA\x40", 0, D::Forward, 2, false},
        {"half of a user-defined character", "@", 0, D::Forward, -1, false},
        {"nothing matches", "zz", 0, D::Forward, -1, false},
        {"the current record itself", "K0", 0, D::Forward, 0, false},
        {"the next one goes round the end", "K0", 1, D::Forward, 0, true},
        {"from past the end", "XA", 4, D::Forward, 3, true},
        {"backward", "K0", 3, D::Backward, 0, false},
        {"backward goes round the start", "XA", -1, D::Backward, 3, true},
    };
    expectFinds(finder, cases);
    // The record set's cursor never moved.
    EXPECT_EQ(d->CDS_PlusItem.recordIndex(), 0);
}

// A full-width Latin letter, digit or sign matches its ordinary form, typed or stored, with the
// case rules as for any letter; character by character still.
TEST(ItemFind, FullWidthFormsAsTheirOrdinaryOnes) {
    ItemData d("findwidth",
               {"insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_REMARK) values ('K01', '" +
                    big5("ＶＩＰ會員") + "', '" + big5("分機０１２") + "')",
                "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_REMARK) values ('L02', '" +
                    big5("乙項") + "', null)"});
    d->loaded();
    const RecordFinder finder(d->CDS_PlusItem, {&d->CDS_PlusItemITEM_ID},
                              {&d->CDS_PlusItemITEM_NAME, &d->CDS_PlusItemITEM_REMARK});
    using D = RecordFinder::Direction;
    const Case cases[] = {
        {"full-width letters by their ordinary form", "vip", 1, D::Forward, 0, true},
        {"full-width letters by themselves", big5("ｖｉＰ"), 1, D::Forward, 0, true},
        {"full-width digits by their ordinary form", "012", 1, D::Forward, 0, true},
        {"an ordinary code by its full-width form", big5("ｌ０"), 0, D::Forward, 1, false},
        {"a full-width letter never matches half of a character", big5("Ａ"), 0, D::Forward, -1,
         false},
        {"nor its ordinary form", "a", 0, D::Forward, -1, false},
    };
    expectFinds(finder, cases);
}

// The account name each item shows is found too: the text is matched against the account list
// once, and each item by its account number; a name looked up already counts as the item shows
// it, and an account number no account has shows no name and matches nothing.
TEST(ItemFind, ByTheAccountNameShown) {
    ItemData d(
        "findacc",
        {"insert into ACC_KIND (ACC_NO, ACC_NAME) values ('1101', '" + big5("現金") + "')",
         "insert into ACC_KIND (ACC_NO, ACC_NAME) values ('2101', '" + big5("ＡＴＭ轉帳") + "')",
         "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values ('A1', 'a', '1101')",
         "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values ('B2', 'b', '9999')",
         "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values ('C3', 'c', '2101')"});
    d->loaded();
    int asked = 0;
    const RecordFinder::Lookup name{&d->CDS_PlusItemACC_NO, [&](const std::string& text) {
                                        ++asked;
                                        return d->accountsWhoseNameHolds(text);
                                    }};
    const RecordFinder finder(d->CDS_PlusItem, {&d->CDS_PlusItemITEM_ID},
                              {&d->CDS_PlusItemITEM_NAME}, {name});
    using D = RecordFinder::Direction;
    const auto at = [&](const std::string& text) {
        const auto found = finder.find(text, 0, D::Forward);
        return found ? found->record : -1;
    };
    EXPECT_EQ(at(big5("現金")), 0);
    EXPECT_EQ(at("atm"), 2);
    EXPECT_EQ(at(big5("轉")), 2);
    EXPECT_EQ(at(big5("存款")), -1);
    EXPECT_EQ(asked, 4);  // once per search, not once per item
    EXPECT_TRUE(d->CDS_ACCKIND.active());
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), big5("現金"));
}
