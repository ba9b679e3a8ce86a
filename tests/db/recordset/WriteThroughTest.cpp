// The provider's write-through of the change log: the statements it executes, the rule of one
// pending change per row, and the outcomes of a refused change.

#include <gtest/gtest.h>

#include <functional>

#include "RecordSetFixture.h"
#include "plusitem/db/Error.h"

using plusitem::db::ClientDataSet;
using plusitem::db::Error;
using plusitem::db::Field;
using plusitem::db::FieldDef;
using plusitem::db::FieldKind;
using plusitem::db::FieldType;
using plusitem::test::DirectLink;
using plusitem::test::RecordSet;

namespace {

const char* const Schema =
    "CREATE TABLE T_ROWS (K VARCHAR(10), N VARCHAR(20), X DOUBLE PRECISION);\n"
    "CREATE UNIQUE INDEX T_ROWS_K ON T_ROWS (K);\n";

// Only B has an X, so the conditions on its row compare X = ?, while A's and C's use "X is null".
const std::vector<std::string> ThreeRows = {
    "insert into T_ROWS (K, N) values ('A', 'a')",
    "insert into T_ROWS (K, N, X) values ('B', 'b', 1.5)",
    "insert into T_ROWS (K, N) values ('C', 'c')",
};

// T_ROWS with the fields K and N only: X travels unseen. No after-post handler, so changes stay
// pending until ApplyUpdates.
struct Rows {
    explicit Rows(const std::string& name, const std::string& schema = Schema,
                  const std::vector<std::string>& rows = ThreeRows,
                  const std::string& command = "select * from T_ROWS order by K")
        : rs(name, schema, rows, command) {}
    // Adds a string data field that is not required; the size defaults to 20.
    Field& field(const char* name, int size = 20) {
        return rs.cds.addField(
            FieldDef{name, FieldKind::Data, FieldType::String, size, false, "", 10});
    }
    // The name must belong to a field already added with field(), since the lookup's result is
    // used without a check.
    void set(const char* name, const char* text) { rs.cds.findField(name)->setAsString(text); }
    // One Edit, write and Post, so each call leaves at most one logged change for the current row.
    void edit(const char* name, const char* text) {
        rs.cds.Edit();
        set(name, text);
        rs.cds.Post();
    }
    // Returns the error's message or an empty string on success; 0 is the default limit, and -1 is
    // used where no limit is wanted.
    std::string apply(int maxErrors = 0) {
        try {
            rs.cds.ApplyUpdates(maxErrors);
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }
    RecordSet rs;
};

struct LogCase {
    const char* name;
    std::function<void(Rows&)> changes;
    std::vector<std::string> statements;
};

// Only the changed column is set, but the row condition compares the old value of every column, X
// included even though it has no field.
const char* const UpdateA =
    "update \"T_ROWS\" set \"N\" = ? where \"K\" = ? and \"N\" = ? and \"X\" is null";
const char* const DeleteA =
    "delete from \"T_ROWS\" where \"K\" = ? and \"N\" = ? and \"X\" is null";
const char* const DeleteB = "delete from \"T_ROWS\" where \"K\" = ? and \"N\" = ? and \"X\" = ?";
const char* const Insert = "insert into \"T_ROWS\" (\"K\", \"N\", \"X\") values (?, ?, ?)";

// The expected parameters must be written in describe()'s form, each preceded by " | ".
std::string s(const char* sql, const std::string& params) {
    return std::string(sql) + params;
}

class OneChangePerRow : public ::testing::TestWithParam<LogCase> {};

TEST_P(OneChangePerRow, WritesWhatTheLogKeeps) {
    Rows r("log");
    r.field("K");
    r.field("N");
    r.rs.cds.open();
    GetParam().changes(r);
    // Writes are cleared after the changes, so only the statements of ApplyUpdates are compared,
    // and none may remain pending after success.
    r.rs.writes.clear();
    EXPECT_EQ(r.apply(), "");
    EXPECT_EQ(r.rs.writes, GetParam().statements);
    EXPECT_EQ(r.rs.cds.changeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Log, OneChangePerRow,
                         ::testing::Values(LogCase{"editTwiceKeepsFirstOldValues",
                                                   [](Rows& r) {
                                                       // Two edits give one update with the latest value
                                                       // 'a2', which still finds the row by its loaded
                                                       // value 'a'.
                                                       r.edit("N", "a1");
                                                       r.edit("N", "a2");
                                                   },
                                                   {s(UpdateA, " | 'a2' | 'A' | 'a'")}},
                                           LogCase{"editBackToLoadedDropsIt",
                                                   [](Rows& r) {
                                                       // Editing back to the loaded value removes the
                                                       // change from the log, so nothing is written.
                                                       r.edit("N", "a1");
                                                       r.edit("N", "a");
                                                   },
                                                   {}},
                                           LogCase{"postUnchangedLogsNothing",
                                                   [](Rows& r) {
                                                       r.rs.cds.Edit();
                                                       r.rs.cds.Post();
                                                   },
                                                   {}},
                                           LogCase{"editOfPendingInsertUpdatesIt",
                                                   [](Rows& r) {
                                                       // An edit of a row that was appended and not yet
                                                       // applied changes the pending insert, so one insert
                                                       // carries 'd2', with X NULL.
                                                       r.rs.cds.Append();
                                                       r.set("K", "D");
                                                       r.set("N", "d");
                                                       r.rs.cds.Post();
                                                       r.edit("N", "d2");
                                                   },
                                                   {s(Insert, " | 'D' | 'd2' | NULL")}},
                                           LogCase{"deleteOfPendingInsertDropsBoth",
                                                   [](Rows& r) {
                                                       // Deleting a pending insert removes both, and
                                                       // nothing reaches the table.
                                                       r.rs.cds.Append();
                                                       r.set("K", "D");
                                                       r.rs.cds.Post();
                                                       r.rs.cds.Delete();
                                                   },
                                                   {}},
                                           LogCase{"deleteOfPendingModifyKeepsOriginalOldValues",
                                                   [](Rows& r) {
                                                       // The delete finds the row by its loaded 'a', not by
                                                       // the edited 'a1'.
                                                       r.edit("N", "a1");
                                                       r.rs.cds.Delete();
                                                   },
                                                   {s(DeleteA, " | 'A' | 'a'")}},
                                           LogCase{"severalRowsInLogOrder",
                                                   [](Rows& r) {
                                                       // Statements follow the order in which the changes
                                                       // were logged: A's update, B's delete, then the
                                                       // insert of D.
                                                       r.edit("N", "a1");
                                                       r.rs.cds.Next();
                                                       r.rs.cds.Delete();
                                                       r.rs.cds.Append();
                                                       r.set("K", "D");
                                                       r.rs.cds.Post();
                                                   },
                                                   {s(UpdateA, " | 'a1' | 'A' | 'a'"),
                                                    s(DeleteB, " | 'B' | 'b' | 1.5"),
                                                    s(Insert, " | 'D' | NULL | NULL")}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteThrough, RefusedChangeOfSeveralKeepsAllPendingThenCorrected) {
    Rows r("refused");
    r.field("K");
    r.field("N");
    r.rs.cds.open();
    r.edit("N", "a1");
    r.rs.cds.Next();
    // A's edit of N is logged first, then B's change of key to A, which the unique index T_ROWS_K
    // rejects.
    r.edit("K", "A");  // B takes A's key: the unique index refuses it
    const std::string error = r.apply();
    // The message names the server error and the index and has no trailing period; with the
    // default limit of 0 both changes stay pending and A's earlier update is not kept in the
    // table.
    EXPECT_NE(error.find("SQL Server Error: "), std::string::npos) << error;
    EXPECT_NE(error.find("T_ROWS_K"), std::string::npos) << error;
    EXPECT_NE(error.back(), '.');
    EXPECT_EQ(r.rs.cds.changeCount(), 2);
    DirectLink other(r.rs.path());
    EXPECT_EQ(other.query("select N from T_ROWS where K = 'A'").at(0).at(0).bytes(), "a");

    // Giving B a free key corrects the refused change, and one more apply writes both.
    r.edit("K", "B2");
    EXPECT_EQ(r.apply(), "");
    EXPECT_EQ(r.rs.cds.changeCount(), 0);
    EXPECT_EQ(other.query("select N from T_ROWS where K = 'A'").at(0).at(0).bytes(), "a1");
    EXPECT_EQ(other.query("select N from T_ROWS where K = 'B2'").size(), 1u);
}

TEST(WriteThrough, WithoutAnErrorLimitTheOthersAreWritten) {
    Rows r("nolimit");
    r.field("K");
    r.field("N");
    r.rs.cds.open();
    r.edit("N", "a1");
    r.rs.cds.Next();
    r.edit("K", "A");
    // With -1 the refusal is still returned, but A's update is kept in the table and only the
    // refused change stays pending.
    EXPECT_NE(r.apply(-1), "");
    EXPECT_EQ(r.rs.cds.changeCount(), 1);
    DirectLink other(r.rs.path());
    EXPECT_EQ(other.query("select N from T_ROWS where K = 'A'").at(0).at(0).bytes(), "a1");
}

TEST(WriteThrough, MoreThanOneRowAffectedIsRolledBack) {
    // No key and two identical D rows, so a condition on K and N matches both.
    Rows r("twice", "CREATE TABLE T_DUP (K VARCHAR(5), N VARCHAR(5));",
           {"insert into T_DUP values ('D', 'd')", "insert into T_DUP values ('D', 'd')",
            "insert into T_DUP values ('E', 'e')"},
           "select * from T_DUP");
    r.field("N");
    r.rs.cds.open();
    r.rs.cds.Last();
    r.edit("N", "x");  // written first and rolled back with the batch
    r.rs.cds.First();
    r.edit("N", "y");
    // The first row's update matches two records, so the batch fails; the earlier update of the
    // last row is undone too, both changes stay pending, and no transaction is left open.
    EXPECT_EQ(r.apply(), "Update affected more than 1 record");
    EXPECT_EQ(r.rs.cds.changeCount(), 2);
    EXPECT_FALSE(r.rs.connection().inTransaction());
    DirectLink other(r.rs.path());
    EXPECT_EQ(other.query("select * from T_DUP where N = 'd'").size(), 2u);
    EXPECT_EQ(other.query("select * from T_DUP where N = 'e'").size(), 1u);
}

// Only ID is a field, but the delete's condition covers the other columns; it keeps L1 as
// VARCHAR(8190) and leaves out L2 as VARCHAR(8191), W and the blob M.
TEST(WriteThrough, RowConditionLeavesOutBlobsAndLongTexts) {
    Rows r("long",
           "CREATE TABLE T_LONG (ID VARCHAR(5), L1 VARCHAR(8190) CHARACTER SET NONE,"
           " L2 VARCHAR(8191) CHARACTER SET NONE, W VARCHAR(4096), M BLOB SUB_TYPE TEXT);",
           {"insert into T_LONG values ('1', 'l1', 'l2', 'w', 'm')"}, "select * from T_LONG");
    r.field("ID", 5);
    r.rs.cds.open();
    r.rs.cds.Delete();
    r.rs.writes.clear();
    EXPECT_EQ(r.apply(), "");
    EXPECT_EQ(r.rs.writes,
              (std::vector<std::string>{
                  "delete from \"T_LONG\" where \"ID\" = ? and \"L1\" = ? | '1' | 'l1'"}));
}

// The only column is a blob, so the row condition would be empty and the delete is refused before
// any statement runs.
TEST(WriteThrough, RowWithoutAnyComparableColumnCannotBeWritten) {
    Rows r("nokey", "CREATE TABLE T_BLOB (M BLOB SUB_TYPE TEXT);",
           {"insert into T_BLOB values ('m')"}, "select * from T_BLOB");
    r.rs.cds.open();
    r.rs.cds.Delete();
    EXPECT_EQ(r.apply(), "Unable to find record.  No key specified");
    EXPECT_EQ(r.rs.cds.changeCount(), 1);
    r.rs.writes.clear();
    // A second apply fails the same way and still writes nothing, so the change stays pending.
    EXPECT_EQ(r.apply(), "Unable to find record.  No key specified");
    EXPECT_TRUE(r.rs.writes.empty());
}

}  // namespace
