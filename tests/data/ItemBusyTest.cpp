// The busy notification (the window layer's wait cursor) around every operation of the item
// data that reaches the database: one busy period per operation, whatever it runs, ended also
// when it fails, and none for an operation that stays in memory.

#include <gtest/gtest.h>

#include <functional>

#include "ItemTestSupport.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/db/Error.h"

using plusitem::test::errorOf;
using plusitem::test::ItemData;

namespace {

// A grid showing five rows: the window holds five records, whose one account's name is looked up
// once.
class FiveRows : public plusitem::db::DataLink {
  public:
    FiveRows() { setBufferCount(5); }
};

std::vector<std::string> sevenItems() {
    std::vector<std::string> rows;
    for (const char* id : {"A", "B", "C", "D", "E", "F", "G"}) {
        rows.push_back(std::string("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values ('") +
                       id + "', 'n', '1101')");
    }
    return rows;
}

// The item data with a five-row grid, its busy reports and, for every statement, whether the
// busy period was on when it was sent.
class BusyData {
  public:
    explicit BusyData(const std::string& name) : d(name, sevenItems()) {
        grid.setDataSource(&d->DataSource1);
        d->SQLConnection1.setBusyHandler([this](bool on) {
            reports.push_back(on);
            busy = on;
        });
        d->SQLConnection1.setTraceHandler(
            [this](const std::string&, const std::vector<plusitem::db::Value>&) {
                ++statements;
                statementsOutside += busy ? 0 : 1;
            });
    }
    void clear() {
        reports.clear();
        statements = 0;
        statementsOutside = 0;
    }

    ItemData d;
    FiveRows grid;
    std::vector<bool> reports;
    bool busy = false;
    int statements = 0;
    int statementsOutside = 0;
};

struct BusyCase {
    const char* name;
    std::function<void(BusyData&)> before;     // not measured
    std::function<std::string(BusyData&)> op;  // returns the error's text or "no error"
    int periods;                               // busy periods the operation shows
    int minStatements;                         // statements it sends at least
    const char* error;
};

class BusyPeriod : public testing::TestWithParam<BusyCase> {};

TEST_P(BusyPeriod, OnePeriodPerOperationThatReachesTheDatabase) {
    const BusyCase& c = GetParam();
    BusyData b(c.name);
    if (c.before) {
        c.before(b);
    }
    b.clear();
    EXPECT_EQ(c.op(b), c.error);
    std::vector<bool> expected;
    for (int i = 0; i < c.periods; ++i) {
        expected.insert(expected.end(), {true, false});
    }
    EXPECT_EQ(b.reports, expected);
    EXPECT_GE(b.statements, c.minStatements);
    EXPECT_EQ(b.statementsOutside, 0);
}

void load(BusyData& b) {
    b.d->loaded();
}

INSTANTIATE_TEST_SUITE_P(
    ItemData, BusyPeriod,
    testing::Values(
        // Connecting, loading every item and the account's name: one period.
        BusyCase{"Loading", nullptr, [](BusyData& b) { return errorOf([&] { b.d->loaded(); }); }, 1,
                 2, "no error"},
        // The window read anew at the end: the account's name is known, nothing is read.
        BusyCase{"WindowReRead", load,
                 [](BusyData& b) { return errorOf([&] { b.d->CDS_PlusItem.Last(); }); }, 0, 0,
                 "no error"},
        // Every item read again, and the account's name looked up again.
        BusyCase{"Refresh", load,
                 [](BusyData& b) { return errorOf([&] { b.d->CDS_PlusItem.Refresh(); }); }, 1, 2,
                 "no error"},
        BusyCase{
            "AccountListOpened", load,
            [](BusyData& b) { return errorOf([&] { b.d->wwDBLookupCombo1BeforeDropDown(); }); }, 1,
            1, "no error"},
        // Open already: nothing is read.
        BusyCase{
            "AccountListOpenAlready",
            [](BusyData& b) {
                b.d->loaded();
                b.d->wwDBLookupCombo1BeforeDropDown();
            },
            [](BusyData& b) { return errorOf([&] { b.d->wwDBLookupCombo1BeforeDropDown(); }); }, 0,
            0, "no error"},
        // A new account number: its name is looked up.
        BusyCase{"AccountNameLookUp",
                 [](BusyData& b) {
                     b.d->loaded();
                     b.d->CDS_PlusItem.Edit();
                 },
                 [](BusyData& b) {
                     return errorOf([&] { b.d->CDS_PlusItemACC_NO.setAsString("2101"); });
                 },
                 1, 1, "no error"},
        // Store and write-through in its transaction; the window re-reads read no name.
        BusyCase{"PostWithWriteThrough",
                 [](BusyData& b) {
                     b.d->loaded();
                     b.d->CDS_PlusItem.Edit();
                     b.d->CDS_PlusItemITEM_REMARK.setAsString("r");
                 },
                 [](BusyData& b) { return errorOf([&] { b.d->CDS_PlusItem.Post(); }); }, 1, 1,
                 "no error"},
        BusyCase{"PostRefused",
                 [](BusyData& b) {
                     b.d->loaded();
                     b.d.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs'");
                     b.d->CDS_PlusItem.Edit();
                     b.d->CDS_PlusItemITEM_REMARK.setAsString("r");
                 },
                 [](BusyData& b) { return errorOf([&] { b.d->CDS_PlusItem.Post(); }); }, 1, 1,
                 "Record not found or changed by another user"},
        BusyCase{"RefreshRefusedWhileChangesArePending",
                 [](BusyData& b) {
                     b.d->loaded();
                     b.d.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs'");
                     b.d->CDS_PlusItem.Edit();
                     b.d->CDS_PlusItemITEM_REMARK.setAsString("r");
                     errorOf([&] { b.d->CDS_PlusItem.Post(); });
                 },
                 // Refused before anything is read; the window shown again knows its names.
                 [](BusyData& b) { return errorOf([&] { b.d->CDS_PlusItem.Refresh(); }); }, 0, 0,
                 "CDS_PlusItem: Must apply updates before refreshing data"},
        // A move inside the window reads nothing.
        BusyCase{"MoveInsideTheWindow", load,
                 [](BusyData& b) { return errorOf([&] { b.d->CDS_PlusItem.Next(); }); }, 0, 0,
                 "no error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BusyPeriod, FailedLoadEndsItsPeriod) {
    BusyData b("busyfail");
    b.d.config().writeStandard(b.d.path() + ".missing");
    EXPECT_NE(errorOf([&] { b.d->loaded(); }), "no error");
    EXPECT_EQ(b.reports, (std::vector<bool>{true, false}));
}

}  // namespace
