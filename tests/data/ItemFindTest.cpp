// Finding an item by what the user types, in the record set's rows: the start of its code, or any
// part of its name or remark; code page 950 character by character.

#include <gtest/gtest.h>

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
    // The record set's cursor never moved.
    EXPECT_EQ(d->CDS_PlusItem.recordIndex(), 0);
}
