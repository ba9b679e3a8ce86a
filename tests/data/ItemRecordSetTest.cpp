// The item record set: loading, the new-record defaults, the required check and field texts.

#include <gtest/gtest.h>

#include "ItemTestSupport.h"
#include "plusitem/db/Error.h"

using plusitem::db::DataSetState;
using plusitem::db::Error;
using plusitem::db::Value;
using plusitem::test::big5;
using plusitem::test::errorOf;
using plusitem::test::ItemData;

namespace {

// The rows are inserted deliberately out of ITEM_ID order (B, C, A), so the load order can be
// checked. A sets ITEM_REMARK to an empty text, and C names only ITEM_ID and ITEM_NAME, so its
// other columns have no value.
const char* const ThreeItems[] = {
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, P_M, ACC_NO, AUTO_SHOW, U_RATE, ITEM_REMARK) "
    "values ('B', 'second', '+', '1101', 'Y', 2.5, 'rb')",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('C', 'third')",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ITEM_REMARK) values ('A', 'first', '')",
};

// ItemData runs each statement of this vector, in order, through the other user's link before the
// dialog's data loads.
std::vector<std::string> threeItems() {
    return {std::begin(ThreeItems), std::end(ThreeItems)};
}

}  // namespace

// An empty table loads in Browse with the cursor at both ends. A field read there gives an empty
// text, and Edit on the empty set starts an insert instead.
TEST(ItemRecordSet, OpensEmptyTableInBrowse) {
    ItemData d("empty");
    d->loaded();
    auto& cds = d->CDS_PlusItem;
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    EXPECT_TRUE(cds.isEmpty());
    EXPECT_TRUE(cds.bof());
    EXPECT_TRUE(cds.eof());
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), "");
    // The refused Delete throws an error that names the record set, and the state must stay
    // Browse, as checked next.
    EXPECT_EQ(errorOf([&] { cds.Delete(); }),
              "CDS_PlusItem: Cannot perform this operation on an empty dataset");
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    cds.Edit();  // on an empty set: an insert
    EXPECT_EQ(cds.state(), DataSetState::Insert);
}

TEST(ItemRecordSet, OpensFullTableInItemIdOrderKeepingValuesAsRead) {
    ItemData d("full", threeItems());
    d->loaded();
    auto& cds = d->CDS_PlusItem;
    ASSERT_EQ(cds.recordCount(), 3);
    EXPECT_EQ(cds.recordIndex(), 0);
    EXPECT_TRUE(cds.bof());
    EXPECT_FALSE(cds.eof());
    // B was inserted first, yet A is the first record, so the set is ordered by ITEM_ID and not by
    // insertion.
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), "A");
    // A loaded empty text stays an empty text, not "no value".
    EXPECT_FALSE(d->CDS_PlusItemITEM_REMARK.isNull());
    // ACC_NO is not named in A's insert, so it has no value.
    EXPECT_TRUE(d->CDS_PlusItemACC_NO.isNull());
    cds.Next();
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), "B");
    EXPECT_EQ(d->CDS_PlusItemU_RATE.asString(), "2.5");
    EXPECT_EQ(d->CDS_PlusItemP_M.asString(), "+");
    cds.Next();
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), "C");
    // A number without a value reads as an empty text, so only isNull tells it apart from a value.
    EXPECT_TRUE(d->CDS_PlusItemU_RATE.isNull());
    EXPECT_EQ(d->CDS_PlusItemU_RATE.asString(), "");
}

TEST(ItemRecordSet, NewRecordDefaultsAndUntouchedInsertDropped) {
    ItemData d("defaults", threeItems());
    d->loaded();
    auto& cds = d->CDS_PlusItem;
    cds.Next();  // on B
    cds.Insert();
    EXPECT_EQ(cds.state(), DataSetState::Insert);
    // Insert puts the new record at the cursor's place: standing on B at index 1, the new record
    // takes index 1.
    EXPECT_EQ(cds.recordIndex(), 1);
    EXPECT_EQ(d->CDS_PlusItemP_M.asString(), "-");
    EXPECT_EQ(d->CDS_PlusItemAUTO_SHOW.asString(), "N");
    // The rate's default is a real 0, not "no value", unlike the text fields checked below.
    EXPECT_EQ(d->CDS_PlusItemU_RATE.asString(), "0");
    EXPECT_FALSE(d->CDS_PlusItemU_RATE.isNull());
    for (auto* f : {&d->CDS_PlusItemITEM_ID, &d->CDS_PlusItemITEM_NAME, &d->CDS_PlusItemACC_NO,
                    &d->CDS_PlusItemITEM_REMARK, &d->CDS_PlusItemACC_NAME}) {
        EXPECT_TRUE(f->isNull()) << f->fieldName();
    }
    // Filling in the defaults does not mark the record as modified, and this is what lets the next
    // move drop it.
    EXPECT_FALSE(cds.modified());

    // Moving away cancels the untouched record: nothing is written, no change is pending.
    d.executed().clear();
    cds.Next();
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    EXPECT_EQ(cds.recordCount(), 3);
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), "C");
    EXPECT_TRUE(d.writes().empty());
    EXPECT_EQ(cds.changeCount(), 0);
}

// A Delete while appending cancels the append; the other user's link confirms that the database
// still holds three rows.
TEST(ItemRecordSet, DeleteDuringInsertCancelsIt) {
    ItemData d("delins", threeItems());
    d->loaded();
    auto& cds = d->CDS_PlusItem;
    cds.Append();
    d->CDS_PlusItemITEM_ID.setAsString("Z");
    d.executed().clear();
    cds.Delete();
    EXPECT_EQ(cds.state(), DataSetState::Browse);
    EXPECT_EQ(cds.recordCount(), 3);
    EXPECT_TRUE(d.writes().empty());
    EXPECT_EQ(d.other().query("select * from PLUS_ITEM").size(), 3u);
}

// label is the field caption expected in the error; it is converted with big5 before the
// comparison.
struct RequiredCase {
    const char* name;
    // nullptr never touches the field, while "" sets it to an empty text. The idCleared and
    // nameCleared cases expect an empty text to fail the check just as no value does.
    const char* itemId;    // nullptr: left without a value
    const char* itemName;  // nullptr: left without a value
    const char* label;     // UTF-8
};

class RequiredCheck : public ::testing::TestWithParam<RequiredCase> {};

// A failed required check throws, and the record stays in Insert with everything typed kept and
// nothing written.
TEST_P(RequiredCheck, StopsThePostAndKeepsTheInput) {
    const RequiredCase& c = GetParam();
    ItemData d("required");
    d->loaded();
    auto& cds = d->CDS_PlusItem;
    cds.Insert();
    if (c.itemId) {
        d->CDS_PlusItemITEM_ID.setAsString(c.itemId);
    }
    if (c.itemName) {
        d->CDS_PlusItemITEM_NAME.setAsString(c.itemName);
    }
    d->CDS_PlusItemITEM_REMARK.setAsString("typed");
    // Only one field is named in the error. With both missing (the "nothing" case), ITEM_ID is
    // named, so ITEM_ID is checked before ITEM_NAME.
    EXPECT_EQ(errorOf([&] { cds.Post(); }), "Field '" + big5(c.label) + "' must have a value");
    EXPECT_EQ(cds.state(), DataSetState::Insert);
    EXPECT_EQ(d->CDS_PlusItemITEM_REMARK.asString(), "typed");
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), c.itemId ? c.itemId : "");
    EXPECT_TRUE(d.writes().empty());
}

// The fifth argument names each instance after its case, for example Item/RequiredCheck.onlyId/….
INSTANTIATE_TEST_SUITE_P(Item, RequiredCheck,
                         ::testing::Values(RequiredCase{"nothing", nullptr, nullptr, "項目代號"},
                                           RequiredCase{"onlyId", "A1", nullptr, "項目名稱"},
                                           RequiredCase{"onlyName", nullptr, "name", "項目代號"},
                                           RequiredCase{"idCleared", "", "name", "項目代號"},
                                           RequiredCase{"nameCleared", "A1", "", "項目名稱"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    const char* field;
    const char* typed;  // UTF-8
    const char* kept;   // UTF-8
};

class TextCut : public ::testing::TestWithParam<CutCase> {};

// The text is converted to Big5 before it is set, so the cut counts Big5 bytes, not UTF-8 bytes or
// characters.
TEST_P(TextCut, TextIsCutToTheFieldSizeInBytes) {
    const CutCase& c = GetParam();
    ItemData d("cut");
    d->loaded();
    d->CDS_PlusItem.Insert();
    auto* field = d->CDS_PlusItem.findField(c.field);
    ASSERT_NE(field, nullptr);
    field->setAsString(big5(c.typed));
    EXPECT_EQ(field->asString(), big5(c.kept));
    // A cut that leaves nothing leaves no value, not an empty text.
    EXPECT_EQ(field->isNull(), std::string(c.kept).empty());
}

// The sizes these cases imply are 5 bytes for ITEM_ID (ABCDEFG is kept as ABCDE), 20 for ITEM_NAME
// (ten two-byte characters) and 1 for P_M. mixedId keeps 1+2+2 = 5 bytes exactly. oddRemark keeps
// 1+24×2 = 49 bytes, because the next character would cross the limit.
INSTANTIATE_TEST_SUITE_P(
    Item, TextCut,
    ::testing::Values(CutCase{"asciiId", "ITEM_ID", "ABCDEFG", "ABCDE"},
                      CutCase{"chineseName", "ITEM_NAME", "一二三四五六七八九十壹",
                              "一二三四五六七八九十"},
                      // 3 characters of 2 bytes do not fit in 5: the third is left out whole.
                      CutCase{"chineseId", "ITEM_ID", "加減項", "加減"},
                      CutCase{"mixedId", "ITEM_ID", "A加減項", "A加減"},
                      CutCase{"oddRemark", "ITEM_REMARK",
                              "x一二三四五六七八九十一二三四五六七八九十一二三四五六七八九",
                              "x一二三四五六七八九十一二三四五六七八九十一二三四"},
                      CutCase{"sign", "P_M", "+-", "+"},
                      // Nothing of a double-byte character fits in one byte: no value is left.
                      CutCase{"chineseSign", "P_M", "加", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// separator is the decimal separator passed to setFormatSettings; it is set before loaded(), so
// the field uses it from the start.
struct RateCase {
    const char* name;
    char separator;
    const char* typed;
    const char* shown;  // nullptr: no value; "!" : refused
};

class RateText : public ::testing::TestWithParam<RateCase> {};

// The rate is first set to 7, so a refused text can be seen to leave the earlier value in place.
TEST_P(RateText, ConvertsBothWays) {
    const RateCase& c = GetParam();
    ItemData d("rate");
    d->CDS_PlusItem.setFormatSettings({c.separator});
    d->loaded();
    d->CDS_PlusItem.Insert();
    auto& rate = d->CDS_PlusItemU_RATE;
    rate.setAsFloat(7);
    // "!" marks a refused text. The error quotes both the typed text and the field's caption.
    if (std::string(c.shown ? c.shown : "") == "!") {
        EXPECT_EQ(errorOf([&] { rate.setAsString(c.typed); }),
                  std::string("'") + c.typed + "' is not a valid floating point value for field '" +
                      big5("折扣率%") + "'");
        EXPECT_EQ(rate.asString(), "7");
        EXPECT_EQ(d->CDS_PlusItem.state(), DataSetState::Insert);
    } else if (c.shown == nullptr) {
        rate.setAsString(c.typed);
        EXPECT_TRUE(rate.isNull());
        EXPECT_EQ(rate.asString(), "");
    } else {
        rate.setAsString(c.typed);
        EXPECT_EQ(rate.asString(), c.shown);
    }
}

// The expected texts show the rules. Up to 15 significant digits are kept, so 16 digits become
// 1.23456789012346E15 and 0.1000000000000001 becomes 0.1. Values below 0.00001 switch to exponent
// form, so 0.000001 becomes 1E-6. A leading '+' is dropped. With ',' as the separator, "2.75" is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Item, RateText,
    ::testing::Values(
        RateCase{"empty", '.', "", nullptr}, RateCase{"zero", '.', "0", "0"},
        RateCase{"decimal", '.', "12.5", "12.5"}, RateCase{"signs", '.', "+3", "3"},
        RateCase{"negative", '.', "-0.25", "-0.25"}, RateCase{"exponent", '.', "1.5e3", "1500"},
        RateCase{"bigExponent", '.', "1E20", "1E20"},
        RateCase{"fifteenDigits", '.', "123456789012345", "123456789012345"},
        RateCase{"sixteenDigits", '.', "1234567890123456", "1.23456789012346E15"},
        RateCase{"rounded", '.', "0.1000000000000001", "0.1"},
        RateCase{"tiny", '.', "0.00001", "0.00001"}, RateCase{"tinier", '.', "0.000001", "1E-6"},
        RateCase{"commaSeparator", ',', "2,75", "2,75"}, RateCase{"dotWithComma", ',', "2.75", "!"},
        RateCase{"loneSign", '.', "-", "!"}, RateCase{"letters", '.', "12a", "!"},
        RateCase{"twoSeparators", '.', "1.2.3", "!"}, RateCase{"noExponentDigits", '.', "1e", "!"},
        RateCase{"tooLarge", '.', "1e999", "!"}),
    [](const auto& info) { return std::string(info.param.name); });
