// The account list (CDS_ACCKIND, loaded at the first drop-down) and the account name of each
// item (looked up once per account until Refresh).

#include <gtest/gtest.h>

#include "ItemTestSupport.h"
#include "plusitem/db/Error.h"

using plusitem::db::Error;
using plusitem::db::Value;
using plusitem::test::big5;
using plusitem::test::errorOf;
using plusitem::test::ItemData;

namespace {

// Both statement texts are what d.count matches against the executed log, so each assertion counts
// how often the account list was loaded or an account name was looked up.
const char* const ListQuery = "select * from ACC_KIND";
const char* const NameQuery = "select first 1 ACC_NAME from ACC_KIND";

// accNo is pasted into the SQL as written, so callers pass a quoted literal such as "'2101'", or
// "null" or "''" to store a null or an empty account number.
std::string item(const std::string& id, const std::string& accNo) {
    return "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values ('" + id + "', 'n', " +
           accNo + ")";
}

// accNo and name are SQL literals taken verbatim: "null" stores a null name, and "'O''B'" stores
// O'B.
std::string account(const std::string& accNo, const std::string& name) {
    return "insert into ACC_KIND (ACC_NO, ACC_NAME, KIND_CODE, KIND_CODE_NAME) values (" + accNo +
           ", " + name + ", '1', 'k')";
}

}  // namespace

TEST(AccountList, NamesShownWithoutTheListAndLoadedByTheFirstDropDownOnly) {
    ItemData d("list", {account("'1101'", "'cash'"), account("'2101'", "'bank'"),
                        item("A", "'2101'"), item("B", "'3101'")});
    d->loaded();
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "bank");
    EXPECT_FALSE(d->CDS_ACCKIND.active());
    // Loading the items does not open the list; only the name look-up has run.
    EXPECT_EQ(d.count(ListQuery), 0);
    EXPECT_EQ(d.count(NameQuery), 1);  // one per record in the window

    // The first drop-down opens the list, so the per-field checks below read loaded rows.
    d->wwDBLookupCombo1BeforeDropDown();
    ASSERT_TRUE(d->CDS_ACCKIND.active());
    EXPECT_EQ(d.count(ListQuery), 1);
    ASSERT_EQ(d->CDS_ACCKIND.recordCount(), 2);
    EXPECT_EQ(d->CDS_ACCKINDACC_NO.textAt(0), "1101");
    EXPECT_EQ(d->CDS_ACCKINDACC_NAME.textAt(1), "bank");
    EXPECT_EQ(d->CDS_ACCKINDKIND_CODE.textAt(1), "1");
    EXPECT_EQ(d->CDS_ACCKINDKIND_CODE_NAME.textAt(1), "k");

    // Another connection adds account 3101 after the list was loaded. The second drop-down still
    // runs the list query once in total and keeps 2 rows, because an open list is not reloaded.
    d.other().exec(account("'3101'", "'later'"));
    d->wwDBLookupCombo1BeforeDropDown();
    EXPECT_EQ(d.count(ListQuery), 1);
    EXPECT_EQ(d->CDS_ACCKIND.recordCount(), 2);
    // B's account 3101 had not been looked up before, so its name comes from the database as it is
    // now.
    d->CDS_PlusItem.Next();  // B names the account added afterwards
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "later");
}

TEST(AccountList, FieldsCarryTheirLabelsSizesAndWidths) {
    ItemData d("listfields");
    d->loaded();
    d->wwDBLookupCombo1BeforeDropDown();
    // Each row pairs a list field with its expected display label, stored size and display width.
    // The label is compared after big5 conversion.
    const struct {
        plusitem::db::Field& field;
        const char* label;
        int size;
        int width;
    } expected[] = {{d->CDS_ACCKINDACC_NO, "科目代號", 20, 20},
                    {d->CDS_ACCKINDACC_NAME, "科目名稱", 25, 25},
                    {d->CDS_ACCKINDKIND_CODE, "類別碼", 1, 1},
                    {d->CDS_ACCKINDKIND_CODE_NAME, "類別名稱", 10, 10}};
    for (const auto& e : expected) {
        EXPECT_EQ(e.field.displayLabel(), big5(e.label)) << e.field.fieldName();
        EXPECT_EQ(e.field.size(), e.size) << e.field.fieldName();
        EXPECT_EQ(e.field.displayWidth(), e.width) << e.field.fieldName();
    }
    EXPECT_TRUE(d->CDS_ACCKINDACC_NO.required());
}

// One broken ACC_KIND schema for the list, with the message its first drop-down must raise.
struct ListFailure {
    const char* name;
    const char* alter;    // run after the schema
    const char* message;  // UTF-8; "*" : any database message
};

class AccountListFailure : public ::testing::TestWithParam<ListFailure> {};

TEST_P(AccountListFailure, LeavesTheListClosedAndTheNextDropDownTriesAgain) {
    const ListFailure& c = GetParam();
    ItemData d("listfail", {}, c.alter);
    d->loaded();
    // Two attempts show that a failed open leaves CDS_ACCKIND inactive. The next drop-down runs
    // the query again instead of caching the failure.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const std::string error = errorOf([&] { d->wwDBLookupCombo1BeforeDropDown(); });
        if (std::string(c.message) == "*") {
            // rfind(prefix, 0) == 0 checks that the message starts with the prefix, since the
            // server's own wording follows it.
            EXPECT_EQ(error.rfind("SQL Server Error: ", 0), 0u) << error;
        } else {
            EXPECT_EQ(error, big5(c.message));
        }
        EXPECT_FALSE(d->CDS_ACCKIND.active());
    }
    // With a column missing or mistyped, each of the two attempts runs the list query, giving 2.
    // With the table dropped, no list query is counted, giving 0.
    EXPECT_EQ(d.count(ListQuery), std::string(c.message) == "*" ? 0 : 2);
}

// The lambda names each instance after its name field, for example
// AccountListFailure.LeavesTheListClosedAndTheNextDropDownTriesAgain/noTable.
INSTANTIATE_TEST_SUITE_P(
    Accounts, AccountListFailure,
    ::testing::Values(
        ListFailure{"missingAccName", "ALTER TABLE ACC_KIND DROP ACC_NAME;",
                    "Field '科目名稱' not found"},
        ListFailure{"missingKindCodeName", "ALTER TABLE ACC_KIND DROP KIND_CODE_NAME;",
                    "Field '類別名稱' not found"},
        ListFailure{
            "integerKindCode",
            "ALTER TABLE ACC_KIND DROP KIND_CODE; ALTER TABLE ACC_KIND ADD KIND_CODE INTEGER;",
            "Type mismatch for field '類別碼', expecting: String actual: Integer"},
        ListFailure{"doubleName",
                    "ALTER TABLE ACC_KIND DROP ACC_NAME; "
                    "ALTER TABLE ACC_KIND ADD ACC_NAME DOUBLE PRECISION;",
                    "Type mismatch for field '科目名稱', expecting: String actual: Float"},
        ListFailure{"noTable", "DROP TABLE ACC_KIND;", "*"}),
    [](const auto& info) { return std::string(info.param.name); });

// A VARCHAR(3) column narrower than the field's 10 still opens the list. The field then takes size
// 3 instead of raising a mismatch.
TEST(AccountList, NarrowerTextColumnIsTakenAtItsWidth) {
    ItemData d("narrow", {},
               "ALTER TABLE ACC_KIND DROP KIND_CODE_NAME; "
               "ALTER TABLE ACC_KIND ADD KIND_CODE_NAME VARCHAR(3) CHARACTER SET NONE;");
    d->loaded();
    d->wwDBLookupCombo1BeforeDropDown();
    EXPECT_TRUE(d->CDS_ACCKIND.active());
    EXPECT_EQ(d->CDS_ACCKINDKIND_CODE_NAME.size(), 3);
}

struct NameCase {
    const char* name;
    std::vector<std::string> accounts;
    const char* accNo;  // SQL literal for the item's ACC_NO
    const char* shown;  // UTF-8
};

class AccountName : public ::testing::TestWithParam<NameCase> {};

TEST_P(AccountName, IsLookedUpForTheItem) {
    const NameCase& c = GetParam();
    // The item row is appended to a copy, so the shared parameter's accounts vector is left
    // unchanged.
    std::vector<std::string> rows = c.accounts;
    rows.push_back(item("A", c.accNo));
    ItemData d("name", rows);
    d->loaded();
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), big5(c.shown));
}

// Worked cases: a null item number finds the account whose number is ''. The literal 'O''B'
// matches O'B, not O. With two rows for 1101, "first" wins. The 41-byte name (A plus 20 two-byte
// characters) is cut to A plus 14 characters, 29 bytes, because a 15th character would reach 31
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Accounts, AccountName,
    ::testing::Values(
        NameCase{"match", {account("'1101'", "'cash'")}, "'1101'", "cash"},
        NameCase{"nullNumber", {account("'1101'", "'cash'")}, "null", ""},
        NameCase{"emptyNumber", {account("'1101'", "'cash'")}, "''", ""},
        NameCase{"nullFindsTheEmptyAccount", {account("''", "'blank'")}, "null", "blank"},
        NameCase{"unknown", {account("'1101'", "'cash'")}, "'9999'", ""},
        NameCase{"nullName", {account("'1101'", "null")}, "'1101'", ""},
        NameCase{"quoteMatchedLiterally",
                 {account("'O''B'", "'quoted'"), account("'O'", "'plain'")},
                 "'O''B'",
                 "quoted"},
        NameCase{"firstOfSeveral",
                 {account("'1101'", "'first'"), account("'1101'", "'second'")},
                 "'1101'",
                 "first"},
        NameCase{"cutTo30BytesBetweenCharacters",
                 {account("'1101'", "'" + big5("A一二三四五六七八九十一二三四五六七八九十") + "'")},
                 "'1101'",
                 "A一二三四五六七八九十一二三四"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccountName, NewRecordLooksUpTheEmptyNumberOnceAndShowsNoName) {
    ItemData d("newname", {account("''", "null"), account("'1101'", "'cash'")});
    d->loaded();
    // Clearing the log makes the counts below cover only what Insert and the later edits run.
    d.executed().clear();
    d->CDS_PlusItem.Insert();
    ASSERT_EQ(d.count(NameQuery), 1);  // each default computes the record; one look-up
    // The look-up for a new record is bound with an empty text parameter. It finds the '' account,
    // whose null name shows as empty.
    EXPECT_EQ(d.executed().back().params, std::vector<Value>{Value::text("")});
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "");

    // A typed account number shows its name at once, looked up once.
    d.executed().clear();
    // Setting ACC_NO recomputes the name at once. Changing ITEM_REMARK afterwards uses the name
    // already known, so the count stays at 1.
    d->CDS_PlusItemACC_NO.setAsString("1101");
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "cash");
    d->CDS_PlusItemITEM_REMARK.setAsString("r");
    EXPECT_EQ(d.count(NameQuery), 1);
}

// Each account's name is looked up once for the dialog's life, and again after Refresh: moving
// through the items and re-reading windows asks the database for no name it knows.
TEST(AccountName, LookedUpOnceUntilRefresh) {
    ItemData d("fresh", {account("'1101'", "'cash'"), item("A", "'1101'"), item("B", "'1101'")});
    d->loaded();
    // The rename goes through a second connection, so only a fresh look-up could see 'renamed'.
    d.other().exec("update ACC_KIND set ACC_NAME = 'renamed'");
    d.executed().clear();
    d->CDS_PlusItem.Edit();  // entering edit computes the record again
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "cash");
    d->CDS_PlusItem.Cancel();
    d->CDS_PlusItem.Next();
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "cash");
    // Edit, Cancel and moving to B all reused the known name for 1101, so no look-up ran.
    EXPECT_EQ(d.count(NameQuery), 0);
    d->CDS_PlusItem.Refresh();
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "renamed");
    // Refresh forgets the known names; the one shared account is asked for once again.
    EXPECT_EQ(d.count(NameQuery), 1);
}

// A Refresh that loses the link while it loads (broken off, a network failure) leaves the rows
// and the account names they show as they were: the names are not asked for again over the link
// that is gone, and the failure is the Refresh's.
TEST(AccountName, ARefreshThatLosesTheLinkLeavesTheNamesAsTheyWere) {
    ItemData d("refreshlost", {account("'1101'", "'cash'"), account("'2101'", "'bank'"),
                               item("A", "'1101'"), item("B", "'2101'")});
    // Fault injection is installed into the dialog's configuration before loading, so the
    // connection it opens carries the injector. reset clears any fault already armed.
    plusitem::test::FaultInjection fault;
    plusitem::test::FaultInjection::useIn(d.config());
    fault.reset();
    d->loaded();
    ASSERT_EQ(d->CDS_PlusItemACC_NAME.asString(), "cash");
    // The trace handler sees each statement before it runs. Only the item reload statement arms
    // the fault, so the first row fetch of the Refresh fails.
    d->SQLConnection1.setTraceHandler([&](const std::string& sql, const std::vector<Value>&) {
        if (sql.rfind("select * from PLUS_ITEM\r\norder by ITEM_ID", 0) == 0) {
            fault.arm("fetch", 1);  // the load's first row: the link is gone
        }
    });
    // errorOf yields "no error" when nothing is thrown, so this asserts that the Refresh raised.
    EXPECT_NE(errorOf([&] { d->CDS_PlusItem.Refresh(); }), "no error");
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "cash");
    // B's account 2101 was looked up before the failed Refresh, so its name is shown without a
    // query.
    d->CDS_PlusItem.Next();  // connects again; the name it knew needs no look-up
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "bank");
}

TEST(AccountName, FailingLookUpLeavesTheNameEmptyAndPassesTheErrorOn) {
    // The name of account BAD cannot be computed: reading it fails in the database.
    ItemData d(
        "fail",
        {"insert into ACC_KIND (ACC_NO) values ('1101')",
         "insert into ACC_KIND (ACC_NO) values ('BAD')", item("A", "'1101'"), item("B", "'BAD'")},
        "ALTER TABLE ACC_KIND DROP ACC_NAME; ALTER TABLE ACC_KIND ADD ACC_NAME COMPUTED BY "
        "(cast(100 / (char_length(ACC_NO) - 3) as varchar(25)));");
    // The computed ACC_NAME is 100 / (char_length(ACC_NO) - 3). For '1101' that is 100 / 1 = 100.
    // For 'BAD' it divides by zero, so the look-up fails in the database.
    d->loaded();
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "100");
    // Moving to B raises the server error, yet the cursor still lands on B with a null name.
    const std::string error = errorOf([&] { d->CDS_PlusItem.Next(); });
    EXPECT_EQ(error.rfind("SQL Server Error: ", 0), 0u) << error;
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), "B");
    EXPECT_TRUE(d->CDS_PlusItemACC_NAME.isNull());
    d->CDS_PlusItem.Prior();  // the next computation works again
    EXPECT_EQ(d->CDS_PlusItemACC_NAME.asString(), "100");

    // Reading the window while the dialog is created fails the creation.
    d.other().exec("delete from PLUS_ITEM where ITEM_ID = 'A'");
    // With A deleted, the first record of the new dialog is B. Its look-up fails inside loaded(),
    // so the item set is never opened.
    auto again = std::make_unique<plusitem::data::PlusItemData>(d.config().locator());
    EXPECT_EQ(errorOf([&] { again->loaded(); }).rfind("SQL Server Error: ", 0), 0u);
    EXPECT_FALSE(again->CDS_PlusItem.active());
}

// Expected record indexes into the list, in ACC_NO order, for the prefix search and the exact
// search.
struct SearchCase {
    const char* name;
    const char* text;  // UTF-8
    int prefix;        // record index, -1: none
    int exact;
};

class AccountLookUp : public ::testing::TestWithParam<SearchCase> {};

TEST_P(AccountLookUp, FindsByPrefixIgnoringCaseOfSingleByteLettersAndByValue) {
    const SearchCase& c = GetParam();
    // In ACC_NO order: 1101, 1102, AB01, ab02, 乙01 (A4 41), 兀01 (A4 61).
    ItemData d("search",
               {account("'1102'", "'b'"), account("'1101'", "'a'"), account("'AB01'", "'c'"),
                account("'ab02'", "'d'"), account("'" + big5("兀01") + "'", "'f'"),
                account("'" + big5("乙01") + "'", "'e'")});
    d->loaded();
    // Searching before the first drop-down finds nothing, because CDS_ACCKIND is still closed.
    EXPECT_FALSE(d->findAccountByPrefix("1").has_value());  // the list is still closed
    d->wwDBLookupCombo1BeforeDropDown();
    EXPECT_EQ(d->findAccountByPrefix(big5(c.text)).value_or(-1), c.prefix);
    EXPECT_EQ(d->findAccount(big5(c.text)).value_or(-1), c.exact);
}

// "兀" is found at index 5, not 4. Its trail byte 61 is not folded as the letter a, so 乙01 (trail
// byte 41) is not matched. An empty text matches the first record by prefix and no record exactly.
INSTANTIATE_TEST_SUITE_P(Accounts, AccountLookUp,
                         ::testing::Values(SearchCase{"digits", "11", 0, -1},
                                           SearchCase{"whole", "1102", 1, 1},
                                           SearchCase{"lowerFindsUpper", "ab", 2, -1},
                                           SearchCase{"exactCase", "ab02", 3, 3},
                                           SearchCase{"upperFindsLower", "AB02", 3, -1},
                                           SearchCase{"trailByteIsNoLetter", "兀", 5, -1},
                                           SearchCase{"chineseExact", "乙01", 4, 4},
                                           SearchCase{"empty", "", 0, -1},
                                           SearchCase{"none", "zz", -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });
