// The Firebird driver library through its entry point, against real embedded databases and, when
// PLUSITEM_FB_SERVER is set, the server on 127.0.0.1.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "plusitem/db/Driver.h"
#include "plusitem/db/DriverLoader.h"

namespace db = plusitem::db;
using db::DataType;
using db::DriverError;
using db::DriverOptions;
using db::Isolation;
using db::Value;
using plusitem::test::big5;
using plusitem::test::DirectLink;
using plusitem::test::ServerDatabase;
using plusitem::test::TestDatabase;

// Readable values in failure messages.
namespace plusitem::db {
// Defined in plusitem::db so that gtest finds it through argument-dependent lookup. Integers print
// as raw "e" scale, so integer(-1234, -2) prints -1234e-2. A value that is not null, text, integer
// or real prints as a boolean.
static void PrintTo(const Value& v, std::ostream* os) {
    if (v.isNull()) {
        *os << "NULL";
    } else if (v.isText()) {
        *os << ::testing::PrintToString(v.bytes());
    } else if (v.isInteger()) {
        *os << v.integerValue().raw << "e" << v.integerValue().scale;
    } else if (v.isReal()) {
        *os << v.realValue();
    } else {
        *os << (v.booleanValue() ? "true" : "false");
    }
}
}  // namespace plusitem::db

namespace {

using Rows = std::vector<std::vector<Value>>;

// Loads the driver library named by PLUSITEM_FB_DRIVER and returns its getSQLDriverINTERBASE entry
// point.
PlusItemDriverEntryPoint entryPoint() {
    return db::DriverLoader::load(PLUSITEM_FB_DRIVER, "getSQLDriverINTERBASE", {});
}

std::unique_ptr<db::Driver> loadDriver() {
    db::Driver* driver = nullptr;
    // The entry point reports success with 0 and hands out the driver through the last argument. A
    // nonzero result or a null driver becomes a runtime_error; otherwise the unique_ptr takes
    // ownership.
    if (entryPoint()("libfbclient.so.2", "", &driver) != 0 || driver == nullptr) {
        throw std::runtime_error("the Firebird client library cannot be loaded");
    }
    return std::unique_ptr<db::Driver>(driver);
}

// BIG_5 is the default. An empty name leaves serverCharSet as DriverOptions sets it, which is the
// "no character set" case of the round trips.
DriverOptions options(const std::string& charSet = "BIG_5") {
    DriverOptions o;
    if (!charSet.empty()) {
        o.serverCharSet = charSet;
    }
    return o;
}

// One connection of the driver under test.
struct Link {
    // Members are initialized in declaration order, so the driver exists before createConnection
    // is called on it. Swapping these two lines would call through a null pointer.
    std::unique_ptr<db::Driver> driver = loadDriver();
    std::unique_ptr<db::DriverConnection> connection = driver->createConnection();

    // Connects at once as SYSDBA. The empty default password is enough for the embedded databases.
    explicit Link(const std::string& database, const DriverOptions& o = options(),
                  const std::string& password = "") {
        connection->connect(database, "SYSDBA", password, o);
    }
    // Prepares the statement anew on each call and returns its count of affected rows.
    std::int64_t exec(const std::string& sql, const std::vector<Value>& params = {}) {
        return connection->prepare(sql)->execute(params);
    }
    // Copies each fetched row until fetch returns false, so every row is in memory at the end.
    Rows rows(const std::string& sql, const std::vector<Value>& params = {}) {
        auto cursor = connection->prepare(sql)->open(params);
        Rows all;
        std::vector<Value> row;
        while (cursor->fetch(row)) {
            all.push_back(row);
        }
        return all;
    }
    // Expects exactly one row with one integer column and returns its raw value.
    std::int64_t count(const std::string& table) {
        return rows("select count(*) from " + table).at(0).at(0).integerValue().raw;
    }
};

std::int64_t countOf(DirectLink& link, const std::string& table) {
    return link.query("select count(*) from " + table).at(0).at(0).integerValue().raw;
}

// Returns the DriverError the action throws. If it throws none, the test is marked failed and a
// placeholder error with code -1 and empty text is returned. Other exception types propagate.
DriverError errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DriverError& e) {
        return e;
    }
    ADD_FAILURE() << "no DriverError";
    return DriverError(-1, "");
}

// Skips the current test when no server host is configured, in the same way as in the connection
// tests.
#define REQUIRE_SERVER()                                                                     \
    if (plusitem::test::serverSettings().host.empty()) {                                     \
        GTEST_SKIP() << "no Firebird server for this run: set PLUSITEM_FB_SERVER=127.0.0.1"; \
    }

// --- Every column type there and back, with NULL, over a BIG_5 connection and one without a
// character set (bytes pass unchanged either way).

struct RoundTrip {
    // Used as the test name suffix together with the character set.
    std::string name;
    // A column of table T, each declared with its own type in SetUpTestSuite.
    std::string column;
    Value written;
    // The value expected back, which can differ from the one written: for example, text "12.34"
    // into NUMERIC(18,2) reads back as integer 1234 with scale -2.
    Value read;
    DataType type;
    // The size in bytes reported in ColumnInfo, for example 6 for a BIG_5 CHAR(3).
    int size;
    int scale = 0;
};

std::vector<RoundTrip> roundTrips() {
    const std::string chinese = big5("加減項目");
    std::string longText;
    // Each piece adds the Chinese text plus "abc". The loop stops at the first length of 70000
    // bytes or more.
    while (longText.size() < 70000) {  // more than two blob segments
        longText += chinese + "abc";
    }
    // The explicit length of 6 keeps the embedded zero byte, which construction from a plain C
    // string would stop at.
    const std::string binary("\0\1\xFF\x80 x", 6);
    return {
        {"varchar_big5", "VC", Value::text(chinese), Value::text(chinese), DataType::Text, 20},
        // A BIG_5 CHAR(3) is described as 6 bytes and padded to 3 characters, as a single-byte
        // table pads it.
        {"char_padded", "C", Value::text("ab"), Value::text("ab "), DataType::FixedText, 6},
        {"smallint", "S", Value::integer(-32768), Value::integer(-32768), DataType::SmallInt, 2},
        {"integer", "I", Value::integer(2147483647), Value::integer(2147483647), DataType::Integer,
         4},
        {"bigint", "B", Value::integer(-(1LL << 62)), Value::integer(-(1LL << 62)),
         DataType::BigInt, 8},
        {"numeric", "N", Value::integer(-1234, -2), Value::integer(-1234, -2), DataType::BigInt, 8,
         -2},
        {"numeric_from_text", "N", Value::text("12.34"), Value::integer(1234, -2), DataType::BigInt,
         8, -2},
        {"numeric_rescaled", "N", Value::integer(5), Value::integer(500, -2), DataType::BigInt, 8,
         -2},
        {"float", "F", Value::real(1.5), Value::real(1.5), DataType::Float, 4},
        {"double", "D", Value::real(-2.25e10), Value::real(-2.25e10), DataType::Double, 8},
        {"double_from_integer", "D", Value::integer(7), Value::real(7.0), DataType::Double, 8},
        {"date_leap_day", "DT", Value::text("2024-02-29"), Value::text("2024-02-29"),
         DataType::Date, 4},
        {"date_first", "DT", Value::text("0001-01-01"), Value::text("0001-01-01"), DataType::Date,
         4},
        {"date_last", "DT", Value::text("9999-12-31"), Value::text("9999-12-31"), DataType::Date,
         4},
        {"date_before_day_zero", "DT", Value::text("1858-11-16"), Value::text("1858-11-16"),
         DataType::Date, 4},
        {"time", "TM", Value::text("23:59:59.9999"), Value::text("23:59:59.9999"), DataType::Time,
         4},
        {"timestamp", "TS", Value::text("2024-02-29 13:14:15.5"),
         Value::text("2024-02-29 13:14:15.5000"), DataType::Timestamp, 8},
        {"boolean", "BO", Value::boolean(true), Value::boolean(true), DataType::Boolean, 1},
        {"text_blob", "TB", Value::text(longText), Value::text(longText), DataType::TextBlob, 0},
        {"binary_blob", "BB", Value::text(binary), Value::text(binary), DataType::BinaryBlob, 0},
        {"empty_binary_blob", "BB", Value::text(""), Value::text(""), DataType::BinaryBlob, 0},
    };
}

// Each parameter pairs one RoundTrip case with a character set name, where "" means no character
// set.
class FirebirdDriverRoundTrip
    : public ::testing::TestWithParam<std::tuple<RoundTrip, std::string>> {
  protected:
    // A single database serves the whole suite. Each test deletes from T first, so the cases do
    // not see each other's rows.
    static void SetUpTestSuite() {
        database_ = std::make_unique<TestDatabase>(
            "types",
            "CREATE TABLE T (ID INTEGER, VC VARCHAR(10), C CHAR(3), S SMALLINT, I INTEGER, "
            "B BIGINT, N NUMERIC(18,2), F FLOAT, D DOUBLE PRECISION, DT DATE, TM TIME, "
            "TS TIMESTAMP, BO BOOLEAN, TB BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY);",
            false);
    }
    static void TearDownTestSuite() { database_.reset(); }
    static std::unique_ptr<TestDatabase> database_;
};
// The static member needs this out-of-class definition.
std::unique_ptr<TestDatabase> FirebirdDriverRoundTrip::database_;

// Writes the value as row 1 and NULL as row 2, then reads them back in ID order. It checks the
// column description, both values, and that no third row follows.
TEST_P(FirebirdDriverRoundTrip, ValueAndNullComeBackWithTheirDescription) {
    const auto& [c, charSet] = GetParam();
    Link link(database_->path(), options(charSet));
    link.exec("delete from T");
    // The column name is spliced into the SQL, while the value goes through a parameter marker.
    EXPECT_EQ(link.exec("insert into T (ID, " + c.column + ") values (1, ?)", {c.written}), 1);
    EXPECT_EQ(link.exec("insert into T (ID, " + c.column + ") values (2, ?)", {Value()}), 1);

    auto cursor =
        link.connection->prepare("select " + c.column + " as V from T order by ID")->open({});
    ASSERT_EQ(cursor->columns().size(), 1u);
    const db::ColumnInfo& info = cursor->columns()[0];
    EXPECT_EQ(info.name, "V");
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.size, c.size);
    EXPECT_EQ(info.scale, c.scale);
    // No column of T is declared NOT NULL, so each one is described as nullable.
    EXPECT_TRUE(info.nullable);
    std::vector<Value> row;
    ASSERT_TRUE(cursor->fetch(row));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], c.read);
    ASSERT_TRUE(cursor->fetch(row));
    EXPECT_TRUE(row[0].isNull());
    EXPECT_FALSE(cursor->fetch(row));
}

// Combine runs every case once with BIG_5 and once without a character set, for example
// "numeric_big5" and "numeric_no_charset".
INSTANTIATE_TEST_SUITE_P(Types, FirebirdDriverRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(roundTrips()),
                                            ::testing::Values("BIG_5", "")),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param).empty() ? "_no_charset" : "_big5");
                         });

// --- Rows affected: the statement's own count, committed at once outside a transaction.

TEST(FirebirdDriver, RowsAffectedOutsideATransactionAreCommittedAtOnce) {
    // After each step the test checks the statement's own count, then the row count as an
    // independent link sees it. The second check shows each write is committed without an explicit
    // transaction.
    TestDatabase database("rows");
    Link link(database.path());
    DirectLink other(database.path());
    struct Step {
        const char* sql;
        std::int64_t affected;
        std::int64_t rowsAfter;  // as another connection sees them
    };
    // A worked trace: inserting A gives 1 row. The insert-select adds 3 rows, for 4. The
    // update-or-insert matches A and counts 1 while the table stays at 4. A select counts 0.
    // Deleting A leaves 3, and the final delete removes those 3.
    const Step steps[] = {
        {"insert into PLUS_ITEM (ITEM_ID) values ('A')", 1, 1},
        {"insert into PLUS_ITEM (ITEM_ID) select 'B' || RDB$RELATION_ID from RDB$RELATIONS "
         "where RDB$RELATION_ID < 3",
         3, 4},
        {"insert into PLUS_ITEM (ITEM_ID) select 'C' from RDB$DATABASE where 1 = 0", 0, 4},
        {"update PLUS_ITEM set P_M = '+' where ITEM_ID = 'A'", 1, 4},
        {"update PLUS_ITEM set P_M = '+' where ITEM_ID = 'none'", 0, 4},
        {"update PLUS_ITEM set P_M = '-'", 4, 4},
        {"update or insert into PLUS_ITEM (ITEM_ID, P_M) values ('A', '+') matching (ITEM_ID)", 1,
         4},
        {"select * from PLUS_ITEM", 0, 4},
        {"delete from PLUS_ITEM where ITEM_ID = 'none'", 0, 4},
        {"delete from PLUS_ITEM where ITEM_ID = 'A'", 1, 3},
        {"delete from PLUS_ITEM", 3, 0},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(link.exec(step.sql), step.affected) << step.sql;
        EXPECT_EQ(countOf(other, "PLUS_ITEM"), step.rowsAfter) << step.sql;
    }
}

// --- A bound on every call (Request Timeout).

// A write that waits on a row another holds is bounded by Lock Timeout as before: the bound on a
// request counts on top of it, so the wait ends as a lock refusal, not as a broken-off call.
TEST(FirebirdDriverRequestBound, ALockWaitCountsOnTopOfIt) {
    // Row A exists before the holder's update takes its lock and keeps it.
    TestDatabase db("lockontop", "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('A', 'x');");
    DirectLink holder(db.path());
    holder.hold("UPDATE PLUS_ITEM SET ITEM_NAME = 'h' WHERE ITEM_ID = 'A'");
    DriverOptions o = options();
    // Waits on locks for up to 3 s, while each request on its own is bounded by 1 s.
    o.waitOnLocks = true;
    o.lockTimeout = 3;
    o.requestTimeout = 1;
    Link link(db.path(), o);
    const auto start = std::chrono::steady_clock::now();
    try {
        link.exec("UPDATE PLUS_ITEM SET ITEM_NAME = 'm' WHERE ITEM_ID = 'A'");
        FAIL() << "the held row was written";
    } catch (const DriverError& e) {
        // Had the 1 s bound ended the wait, the code would be TimedOut. The error must instead be
        // a lock refusal.
        EXPECT_NE(e.code(), db::driver_code::TimedOut) << e.what();
        EXPECT_EQ(e.refusal(), db::Refusal::Locked) << e.what();
    }
    // Longer than the bound alone (the engine ends a lock wait within its last second).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

// Calls to the test command's server while its process is stopped. Its own ctest entry: nothing
// else may use the server meanwhile.
class ServerFreeze : public ::testing::Test {
  protected:
    // Skips unless a server host and the server's process id are both known.
    void SetUp() override {
        REQUIRE_SERVER();
        pid = plusitem::test::serverPid();
        if (pid <= 0) {
            GTEST_SKIP() << "the test server's process is not known: set "
                            "PLUSITEM_FB_SERVER_PIDFILE";
        }
    }
    int pid = 0;
};

// A call is broken off once the bound has passed (cancel raised, then aborted 2 s later) and
// fails as a time-out instead of waiting for ever; the connection is gone then, and the next
// call fails at once.
TEST_F(ServerFreeze, ACallIsBrokenOffAfterTheBound) {
    ServerDatabase db("freeze");
    DriverOptions o = options();
    // Bounds each request to 3 s.
    o.requestTimeout = 3;
    Link link(db.connectString(), o, plusitem::test::serverSettings().password);
    auto statement = link.connection->prepare("SELECT COUNT(*) FROM PLUS_ITEM");
    using Clock = std::chrono::steady_clock;
    Clock::duration waited{};
    {
        const plusitem::test::FrozenServer frozen(pid);
        const auto start = Clock::now();
        try {
            // The client defers the open to the first fetch, which waits for the answer.
            auto cursor = statement->open({});
            std::vector<Value> row;
            cursor->fetch(row);
            FAIL() << "a frozen server answered";
        } catch (const DriverError& e) {
            EXPECT_EQ(e.code(), db::driver_code::TimedOut) << e.what();
            // The error's server message carries the bound in seconds.
            EXPECT_EQ(e.serverMessage(), "3");
        }
        waited = Clock::now() - start;
    }
    EXPECT_GE(waited, std::chrono::seconds(3));
    EXPECT_LE(waited, std::chrono::seconds(3 + 3));
    const auto start = Clock::now();
    // The link is gone after the time-out. The next query must fail within 3 s, not hang on the
    // frozen server.
    EXPECT_THROW(link.rows("SELECT COUNT(*) FROM PLUS_ITEM"), DriverError);
    EXPECT_LE(Clock::now() - start, std::chrono::seconds(3));
}

// With the server frozen, a connect ends after Connection Timeout instead of waiting for ever.
TEST_F(ServerFreeze, AConnectIsBoundedByConnectionTimeout) {
    ServerDatabase db("freezeconnect");
    DriverOptions o = options();
    // The connection bound is given as text, unlike requestTimeout. The 30 s request bound is too
    // long to end this connect within the 2 + 3 s checked below.
    o.connectionTimeout = "2";
    o.requestTimeout = 30;
    using Clock = std::chrono::steady_clock;
    Clock::duration waited{};
    {
        const plusitem::test::FrozenServer frozen(pid);
        const auto start = Clock::now();
        EXPECT_THROW(Link(db.connectString(), o, plusitem::test::serverSettings().password),
                     DriverError);
        waited = Clock::now() - start;
    }
    EXPECT_LE(waited, std::chrono::seconds(2 + 3));
}

// With the server frozen, the user's break-off ends a connect at once: the client cannot cancel an
// attach, so the attempt is let go. Once the server answers again, the attachment it still made
// is detached at once: none stays on the server.
TEST_F(ServerFreeze, ABrokenOffConnectEndsAtOnceAndLeavesNoAttachment) {
    ServerDatabase db("freezebreak");
    DriverOptions o = options();
    // A zero request bound leaves only the connection bound of 8 s and the break-off to end the
    // attach.
    o.requestTimeout = 0;
    o.connectionTimeout = "8";  // without the let-go only this would end it
    const std::string password = plusitem::test::serverSettings().password;
    auto driver = loadDriver();
    auto connection = driver->createConnection();
    std::optional<DriverError> failure;
    using Clock = std::chrono::steady_clock;
    Clock::duration waited{};
    {
        const plusitem::test::FrozenServer frozen(pid);
        // A second thread plays the user and breaks off after 500 ms, while the main thread is
        // inside connect.
        std::thread user([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            connection->breakOff();
        });
        const auto start = Clock::now();
        try {
            connection->connect(db.connectString(), "SYSDBA", password, o);
        } catch (const DriverError& e) {
            failure = e;
        }
        waited = Clock::now() - start;
        user.join();
    }
    ASSERT_TRUE(failure.has_value()) << "a frozen server answered";
    EXPECT_EQ(failure->code(), db::driver_code::Cancelled) << failure->what();
    // Well below the 8 s connection bound, so the break-off is what ended the connect.
    EXPECT_LE(waited, std::chrono::seconds(3));
    // The driver's connection is destroyed before polling, so its own handles play no part in the
    // count.
    connection.reset();

    const plusitem::test::ServerSettings s = plusitem::test::serverSettings();
    std::int64_t others = -1;
    // Polls up to 100 times at 100 ms intervals, about 10 s in all, until no user attachment other
    // than the monitor's own remains. MON$SYSTEM_FLAG = 0 leaves out the engine's system
    // attachments.
    for (int i = 0; i < 100 && others != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A link of its own each time: a transaction sees one picture of the monitoring tables.
        DirectLink monitor(db.connectString(), s.user, s.password);
        others = monitor
                     .query(
                         "select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                         "and MON$ATTACHMENT_ID <> CURRENT_CONNECTION")
                     .at(0)
                     .at(0)
                     .integerValue()
                     .raw;
    }
    EXPECT_EQ(others, 0);
}

// --- Errors: code and the server's whole text.

struct StatementErrorCase {
    const char* name;
    const char* sql;
    std::vector<Value> params;
    int code;
    const char* messagePart;
};

class FirebirdDriverStatementError : public ::testing::TestWithParam<StatementErrorCase> {};

// Row A is inserted first, so the duplicate_key case collides with it, and the count of 1
// afterwards shows the failed statement changed nothing.
TEST_P(FirebirdDriverStatementError, CarriesCodeAndServerText) {
    const StatementErrorCase& c = GetParam();
    TestDatabase database("stmterr");
    Link link(database.path());
    link.exec("insert into PLUS_ITEM (ITEM_ID) values ('A')");
    const DriverError e = errorOf([&] { link.exec(c.sql, c.params); });
    EXPECT_EQ(e.code(), c.code);
    EXPECT_NE(e.serverMessage().find(c.messagePart), std::string::npos) << e.serverMessage();
    // The connection stays usable.
    EXPECT_EQ(link.count("PLUS_ITEM"), 1);
}

// The duplicate_key case reuses key A. The too_long key of 11 characters gives a truncation error.
// The missing_parameter case has two markers but one value, and fails in the driver with
// InvalidParameter and "2 parameters, 1 given" rather than a server code.
INSTANTIATE_TEST_SUITE_P(
    Errors, FirebirdDriverStatementError,
    ::testing::Values(
        StatementErrorCase{"syntax",
                           "selec * from PLUS_ITEM",
                           {},
                           db::driver_code::None,
                           "Dynamic SQL Error\r\nSQL error code = -104\r\nToken unknown"},
        StatementErrorCase{"unknown_table",
                           "delete from NO_SUCH_TABLE",
                           {},
                           db::driver_code::None,
                           "NO_SUCH_TABLE"},
        StatementErrorCase{"duplicate_key",
                           "insert into PLUS_ITEM (ITEM_ID) values (?)",
                           {Value::text("A")},
                           db::driver_code::None,
                           "PLUS_ITEM_ITEM_ID"},
        StatementErrorCase{"too_long",
                           "insert into PLUS_ITEM (ITEM_ID) values (?)",
                           {Value::text("ABCDEFGHIJK")},
                           db::driver_code::None,
                           "string right truncation"},
        StatementErrorCase{"missing_parameter",
                           "insert into PLUS_ITEM (ITEM_ID, P_M) values (?, ?)",
                           {Value::text("B")},
                           db::driver_code::InvalidParameter,
                           "2 parameters, 1 given"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConnectErrorCase {
    // Used as the test's name.
    const char* name;
    bool needsServer;
    // A function, so the database name is built only when the test runs, after the server check,
    // not when the cases are instantiated.
    std::function<std::string()> database;
    // "<server>" stands for the configured server password, which the test substitutes at run
    // time.
    std::string password;
    int code;
    const char* messagePart;
};

class FirebirdDriverConnectError : public ::testing::TestWithParam<ConnectErrorCase> {};

TEST_P(FirebirdDriverConnectError, CarriesCodeAndServerText) {
    const ConnectErrorCase& c = GetParam();
    if (c.needsServer) {
        REQUIRE_SERVER();
    }
    const std::string database = c.database();
    // Resolves "<server>" to the configured password. Any other value is used as it stands.
    const std::string password =
        c.password == "<server>" ? plusitem::test::serverSettings().password : c.password;
    auto connection = loadDriver()->createConnection();
    const DriverError e =
        errorOf([&] { connection->connect(database, "SYSDBA", password, options()); });
    EXPECT_EQ(e.code(), c.code);
    EXPECT_NE(e.serverMessage().find(c.messagePart), std::string::npos) << e.serverMessage();
    // The leak check runs only for a non-empty password; an empty string would trivially be found
    // in any message.
    if (!password.empty()) {
        EXPECT_EQ(e.serverMessage().find(password), std::string::npos) << "the password leaked";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FirebirdDriverConnectError,
    ::testing::Values(
        ConnectErrorCase{"embedded_missing_file", false,
                         [] { return plusitem::test::freshDir("missing") + "/none.fdb"; }, "",
                         db::driver_code::ConnectionFailed, "I/O error during \"open\""},
        ConnectErrorCase{"unreachable_server", false,
                         [] { return std::string("127.0.0.1/3999:/tmp/none.fdb"); }, "x",
                         db::driver_code::ConnectionFailed, "Unable to complete network request"},
        ConnectErrorCase{"server_wrong_password", true,
                         [] {
                             // A function-local static, so this server database is created on the
                             // first call and kept until the program ends.
                             static ServerDatabase database("wrongpw");
                             return database.connectString();
                         },
                         "not-the-password", db::driver_code::InvalidUserPassword,
                         "Your user name and password are not defined"},
        ConnectErrorCase{"server_missing_database", true,
                         [] {
                             return plusitem::test::serverSettings().host + ":" +
                                    plusitem::test::freshDir("srvmissing") + "/none.fdb";
                         },
                         "<server>", db::driver_code::ConnectionFailed,
                         "I/O error during \"open\""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Isolation and locks.

struct IsolationCase {
    const char* name;
    Isolation isolation;
    // Whether a row another link commits during the transaction is visible inside it.
    bool seesLaterCommit;
};

class FirebirdDriverIsolation : public ::testing::TestWithParam<IsolationCase> {};

// Begins an explicit transaction with the case's isolation. Another link then commits a row, and
// the count shows whether that commit is visible. After the commit, every case sees the row.
TEST_P(FirebirdDriverIsolation, OfAnExplicitTransaction) {
    const IsolationCase& c = GetParam();
    TestDatabase database("isolation");
    Link link(database.path());
    DirectLink other(database.path());
    link.connection->beginTransaction(c.isolation);
    EXPECT_EQ(link.count("PLUS_ITEM"), 0);
    other.exec("insert into PLUS_ITEM (ITEM_ID) values ('A')");
    EXPECT_EQ(link.count("PLUS_ITEM"), c.seesLaterCommit ? 1 : 0);
    link.connection->commit();
    EXPECT_EQ(link.count("PLUS_ITEM"), 1);
}

// Firebird has no dirty read: it runs as read committed.
INSTANTIATE_TEST_SUITE_P(
    Transactions, FirebirdDriverIsolation,
    ::testing::Values(IsolationCase{"read_committed", Isolation::ReadCommitted, true},
                      IsolationCase{"dirty_read", Isolation::DirtyRead, true},
                      IsolationCase{"repeatable_read", Isolation::RepeatableRead, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Reuses IsolationCase for reads outside an explicit transaction; seesLaterCommit is set in every
// case.
class FirebirdDriverReadOutside : public ::testing::TestWithParam<IsolationCase> {};

// Whatever isolation is configured, reads outside a transaction see what others have committed. A
// cursor left open after one row does not freeze that view: the count is 3 after C is inserted.
// After A is deleted, reopening the statement gives B first.
TEST_P(FirebirdDriverReadOutside, EveryReadSeesWhatOthersCommitted) {
    const IsolationCase& c = GetParam();
    TestDatabase database("reads");
    DriverOptions o = options();
    o.isolation = c.isolation;
    Link link(database.path(), o);
    DirectLink other(database.path());
    other.exec("insert into PLUS_ITEM (ITEM_ID) values ('A')");
    other.exec("insert into PLUS_ITEM (ITEM_ID) values ('B')");

    auto statement = link.connection->prepare("select ITEM_ID from PLUS_ITEM order by ITEM_ID");
    auto unfinished = statement->open({});  // read one row and left open
    std::vector<Value> row;
    ASSERT_TRUE(unfinished->fetch(row));
    other.exec("insert into PLUS_ITEM (ITEM_ID) values ('C')");
    EXPECT_EQ(link.count("PLUS_ITEM"), 3);
    unfinished.reset();
    other.exec("delete from PLUS_ITEM where ITEM_ID = 'A'");
    auto again = statement->open({});
    ASSERT_TRUE(again->fetch(row));
    EXPECT_EQ(row.at(0), Value::text("B"));
}

INSTANTIATE_TEST_SUITE_P(
    Transactions, FirebirdDriverReadOutside,
    ::testing::Values(IsolationCase{"read_committed", Isolation::ReadCommitted, true},
                      IsolationCase{"repeatable_read", Isolation::RepeatableRead, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The read transaction kept open for reads outside an explicit transaction.

class FirebirdDriverKeptRead : public ::testing::TestWithParam<bool> {
  protected:
    // Embedded, or through the server when the parameter says so.
    struct Database {
        // Only one of embedded or served is set, depending on the parameter. Holding the database
        // here keeps it alive while the Links use it.
        std::optional<TestDatabase> embedded;
        std::optional<ServerDatabase> served;
        // name is the path or connect string to pass to connect; password is empty for embedded.
        std::string name, password;
    };
    // For the server case, uses the server's connect string and password. For embedded, uses the
    // file path with an empty password.
    static std::unique_ptr<Database> make(bool server, const std::string& name) {
        auto d = std::make_unique<Database>();
        if (server) {
            d->served.emplace(name);
            d->name = d->served->connectString();
            d->password = plusitem::test::serverSettings().password;
        } else {
            d->embedded.emplace(name);
            d->name = d->embedded->path();
        }
        return d;
    }
    // The transaction a read outside an explicit transaction runs in.
    static std::int64_t readTransactionId(Link& link) {
        // current_transaction read outside an explicit transaction gives the id of the transaction
        // the driver keeps for reads.
        return link.rows("select current_transaction from RDB$DATABASE")
            .at(0)
            .at(0)
            .integerValue()
            .raw;
    }
    // The database's oldest active and oldest snapshot transactions, seen from a transaction of
    // its own (a monitoring snapshot lasts as long as the transaction that took it).
    static std::pair<std::int64_t, std::int64_t> oldest(Link& observer) {
        // A transaction of its own gives a fresh monitoring snapshot. The commit ends it, so the
        // next call sees new values.
        observer.connection->beginTransaction(Isolation::ReadCommitted);
        const Rows r =
            observer.rows("select MON$OLDEST_ACTIVE, MON$OLDEST_SNAPSHOT from MON$DATABASE");
        observer.connection->commit();
        return {r.at(0).at(0).integerValue().raw, r.at(0).at(1).integerValue().raw};
    }
};

// Runs embedded (false) or through the server (true). The server case is skipped when no server
// host is configured.
TEST_P(FirebirdDriverKeptRead, SeesLaterCommitsAndHoldsBackNoGarbageCollection) {
    if (GetParam()) {
        REQUIRE_SERVER();
    }
    const auto database = make(GetParam(), "kept");
    Link ours(database->name, options(), database->password);
    Link other(database->name, options(), database->password);
    Link observer(database->name, options(), database->password);
    for (const char* id : {"A", "B", "C"}) {
        other.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values (?, 'old')",
                   {Value::text(id)});
    }
    // Prepared once and reopened for each lookup, so every read runs through the same statement on
    // our connection.
    auto lookUp = ours.connection->prepare("select ITEM_NAME from PLUS_ITEM where ITEM_ID = ?");
    const auto name = [&](const char* id) {
        std::vector<Value> row;
        auto cursor = lookUp->open({Value::text(id)});
        return cursor->fetch(row) ? row.at(0) : Value::text("<no row>");
    };
    EXPECT_EQ(name("A"), Value::text("old"));
    // The id of the kept read transaction, taken after the first read.
    const std::int64_t kept = readTransactionId(ours);

    // Another connection changes and deletes rows and commits, while ours stays open.
    for (int round = 0; round < 3; ++round) {
        other.exec("update PLUS_ITEM set ITEM_NAME = ? where ITEM_ID = 'A'",
                   {Value::text("new " + std::to_string(round))});
    }
    other.exec("delete from PLUS_ITEM where ITEM_ID = 'B'");
    other.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('D', 'added')");

    EXPECT_EQ(name("A"), Value::text("new 2"));
    EXPECT_EQ(name("B"), Value::text("<no row>"));
    EXPECT_EQ(name("D"), Value::text("added"));
    // The later reads still run in the same transaction id, yet they saw each committed change.
    EXPECT_EQ(readTransactionId(ours), kept) << "reads no longer share one kept transaction";

    const auto [oldestActive, oldestSnapshot] = oldest(observer);
    // Both oldest markers are past the kept transaction, so it holds back neither the oldest
    // active nor the oldest snapshot transaction, and garbage collection is not held back by it.
    EXPECT_GT(oldestActive, kept);
    EXPECT_GT(oldestSnapshot, kept);

    // Disconnecting ends it; the next attachment keeps a new one.
    ours.connection->disconnect();
    ours.connection->connect(database->name, "SYSDBA", database->password, options());
    // Reconnecting starts a new kept read transaction with a higher id.
    EXPECT_GT(readTransactionId(ours), kept);
}

INSTANTIATE_TEST_SUITE_P(Databases, FirebirdDriverKeptRead, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "server" : "embedded"; });

// The holder commits row A, then updates it inside an open transaction. Our connection, set not to
// wait, must fail at once with a conflict, both outside and inside a transaction of its own. Once
// the holder rolls back, the same update changes 1 row.
TEST(FirebirdDriver, WithoutWaitOnLocksALockedRowFailsAtOnce) {
    TestDatabase database("locks");
    DriverOptions noWait = options();
    noWait.waitOnLocks = false;
    Link link(database.path(), noWait);
    Link holder(database.path());
    holder.exec("insert into PLUS_ITEM (ITEM_ID) values ('A')");
    holder.connection->beginTransaction(Isolation::ReadCommitted);
    holder.exec("update PLUS_ITEM set P_M = '+'");

    const char* update = "update PLUS_ITEM set P_M = '-'";
    const DriverError outside = errorOf([&] { link.exec(update); });
    // The conflict comes as a server error with no driver code of its own.
    EXPECT_EQ(outside.code(), db::driver_code::None);
    EXPECT_NE(outside.serverMessage().find("conflict"), std::string::npos)
        << outside.serverMessage();
    link.connection->beginTransaction(Isolation::ReadCommitted);
    const DriverError inside = errorOf([&] { link.exec(update); });
    EXPECT_NE(inside.serverMessage().find("conflict"), std::string::npos) << inside.serverMessage();
    link.connection->rollback();

    holder.connection->rollback();
    EXPECT_EQ(link.exec(update), 1);
}

// The lock on the database file as a forked child holds it for a moment after a fork in the
// middle of an embedded attach (the child shares the open file, and so its lock, until it execs
// or ends): the attach waits it out. A lock that stays fails as the engine says.
class HeldFileLock {
  public:
    // Opens the file for reading and writing and takes an exclusive flock, throwing if either step
    // fails. Closing the descriptor in the destructor releases the lock.
    explicit HeldFileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
            throw std::runtime_error("cannot lock " + path);
        }
    }
    ~HeldFileLock() { ::close(fd_); }
    // Copying is deleted, so the descriptor is closed only once.
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

  private:
    int fd_;
};

// The client tries a local server (its loopback) with the same login when the embedded engine
// cannot open the file: with the test server's password that try fails at once on the same lock,
// not after the server's delay for a refused login.
std::string loopbackPassword() {
    // The configured server password, passed on every attach in the busy-file tests.
    return plusitem::test::serverSettings().password;
}

TEST(FirebirdDriverBusyFile, AnEmbeddedAttachWaitsOutAForkedChildsHold) {
    TestDatabase database("busyfile");
    // Constructed in place so the lock can be dropped early: reset runs the destructor, which
    // closes the descriptor.
    std::optional<HeldFileLock> held(std::in_place, database.path());
    // Stands in for the forked child. It releases the lock after 400 ms, while the attach on the
    // main thread is retrying.
    std::thread child([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        held.reset();
    });
    std::unique_ptr<Link> link;
    // The attach must succeed once the lock is gone; an empty table then shows the connection
    // works.
    EXPECT_NO_THROW(link = std::make_unique<Link>(database.path(), options(), loopbackPassword()));
    child.join();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->count("PLUS_ITEM"), 0);
}

TEST(FirebirdDriverBusyFile, AFileAnotherEngineKeepsFailsWithTheEnginesText) {
    TestDatabase database("busyfile_kept");
    // The lock is held for the whole test, so the attach cannot succeed.
    const HeldFileLock held(database.path());
    const auto start = std::chrono::steady_clock::now();
    const DriverError e =
        errorOf([&] { Link link(database.path(), options(), loopbackPassword()); });
    // The failure must report the engine's "already opened" text under ConnectionFailed.
    EXPECT_EQ(e.code(), db::driver_code::ConnectionFailed);
    EXPECT_NE(e.serverMessage().find("already opened"), std::string::npos) << e.serverMessage();
    // Tried again for a while, not for ever.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Begins an outer and an inner transaction, each with an insert. The rollback ends the inner one
// and the commit ends the outer one, so only OUTER is stored. A further commit with no transaction
// left fails with InvalidTransaction.
TEST(FirebirdDriver, TransactionsStackAndCommitOrRollBackTheNewest) {
    TestDatabase database("stack");
    Link link(database.path());
    DirectLink other(database.path());
    EXPECT_TRUE(link.connection->supportsMultipleTransactions());
    link.connection->beginTransaction(Isolation::ReadCommitted);
    link.exec("insert into PLUS_ITEM (ITEM_ID) values ('OUTER')");
    link.connection->beginTransaction(Isolation::ReadCommitted);
    link.exec("insert into PLUS_ITEM (ITEM_ID) values ('INNER')");
    link.connection->rollback();
    link.connection->commit();
    const Rows rows = other.query("select ITEM_ID from PLUS_ITEM");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], Value::text("OUTER"));
    EXPECT_EQ(errorOf([&] { link.connection->commit(); }).code(),
              db::driver_code::InvalidTransaction);
}

// Disconnecting while a transaction is open rolls back B, so the other link counts only A. The
// cursor and statements made before the disconnect must not crash: a fetch may throw, releasing
// them is harmless, and releasing a statement of the earlier attachment does not disturb the new
// one.
TEST(FirebirdDriver, DisconnectRollsBackAndLeavesLeftoverObjectsHarmless) {
    TestDatabase database("disconnect");
    Link link(database.path());
    DirectLink other(database.path());
    other.exec("insert into PLUS_ITEM (ITEM_ID) values ('A')");
    link.connection->beginTransaction(Isolation::ReadCommitted);
    link.exec("insert into PLUS_ITEM (ITEM_ID) values ('B')");
    auto statement = link.connection->prepare("select ITEM_ID from PLUS_ITEM");
    auto cursor = statement->open({});
    auto outsideRead = link.connection->prepare("select ITEM_ID from PLUS_ITEM");
    link.connection->disconnect();
    EXPECT_EQ(countOf(other, "PLUS_ITEM"), 1);

    std::vector<Value> row;
    try {
        // A DriverError from this fetch is accepted; only a crash would fail the test.
        cursor->fetch(row);  // may fail, must not crash
    } catch (const DriverError&) {
    }
    cursor.reset();
    statement.reset();
    // The same Link reconnects, so the same connection object serves a new attachment.
    link.connection->connect(database.path(), "SYSDBA", "", options());
    EXPECT_EQ(link.count("PLUS_ITEM"), 1);
    outsideRead.reset();  // a statement of the earlier attachment
    EXPECT_EQ(link.count("PLUS_ITEM"), 1);
}

// --- Statements and cursors.

TEST(FirebirdDriver, ManyColumnsAndParameters) {
    // Builds 40 integer parameters and 40 named columns: for i = 1 the text added is "cast(? as
    // integer) as C1", with ", " before every later column.
    TestDatabase database("wide", "", false);
    Link link(database.path());
    std::string sql = "select ";
    std::vector<Value> params;
    for (int i = 1; i <= 40; ++i) {
        sql += (i > 1 ? ", " : "") + std::string("cast(? as integer) as C") + std::to_string(i);
        params.push_back(Value::integer(i));
    }
    auto cursor = link.connection->prepare(sql + " from RDB$DATABASE")->open(params);
    ASSERT_EQ(cursor->columns().size(), 40u);
    EXPECT_EQ(cursor->columns()[39].name, "C40");
    std::vector<Value> row;
    ASSERT_TRUE(cursor->fetch(row));
    ASSERT_EQ(row.size(), 40u);
    EXPECT_EQ(row[0], Value::integer(1));
    EXPECT_EQ(row[39], Value::integer(40));
}

// Opening the statement again ends its earlier cursor: the first cursor then fetches nothing, and
// the new one starts again at A.
TEST(FirebirdDriver, OpeningAgainClosesTheStatementsEarlierCursor) {
    TestDatabase database("reopen");
    Link link(database.path());
    link.exec("insert into PLUS_ITEM (ITEM_ID) values ('A')");
    link.exec("insert into PLUS_ITEM (ITEM_ID) values ('B')");
    auto statement = link.connection->prepare("select ITEM_ID from PLUS_ITEM order by ITEM_ID");
    auto first = statement->open({});
    std::vector<Value> row;
    ASSERT_TRUE(first->fetch(row));
    auto second = statement->open({});
    EXPECT_FALSE(first->fetch(row));
    ASSERT_TRUE(second->fetch(row));
    EXPECT_EQ(row.at(0), Value::text("A"));
}

// Each round leaves behind an unfinished cursor, two failed statements and a rolled-back
// repeatable-read transaction. After three rounds, the query counts the statements and
// transactions still held by this attachment.
TEST(FirebirdDriver, EveryStatementAndTransactionIsFreed) {
    TestDatabase database("handles", "CREATE TABLE T (ID INTEGER, TB BLOB SUB_TYPE TEXT);");
    Link link(database.path());
    for (int round = 0; round < 3; ++round) {
        link.exec("insert into T (ID, TB) values (?, ?)",
                  {Value::integer(round), Value::text("b")});
        // The result is thrown away; the call is there to open, read out and release a cursor over
        // a blob column.
        link.rows("select ID, TB from T");
        auto statement = link.connection->prepare("select ID from T");
        auto unfinished = statement->open({});
        std::vector<Value> row;
        unfinished->fetch(row);
        errorOf([&] { link.exec("selec 1"); });
        errorOf([&] { link.exec("insert into T (ID) values (?)", {Value::text("x")}); });
        link.connection->beginTransaction(Isolation::RepeatableRead);
        link.exec("update T set TB = ?", {Value::text("c")});
        link.connection->rollback();
    }
    // Only the monitoring query itself is left: one statement, in the one transaction the
    // connection keeps for its reads (read-only, read committed), and no other transaction.
    const Rows left = link.rows(
        "select (select count(*) from MON$STATEMENTS s "
        "        where s.MON$ATTACHMENT_ID = current_connection), "
        "       (select count(*) from MON$TRANSACTIONS t "
        "        where t.MON$ATTACHMENT_ID = current_connection), "
        "       (select count(*) from MON$TRANSACTIONS t "
        "        where t.MON$ATTACHMENT_ID = current_connection "
        "          and t.MON$TRANSACTION_ID = current_transaction and t.MON$READ_ONLY = 1 "
        "          and t.MON$ISOLATION_MODE in (2, 3)) from RDB$DATABASE");
    // One statement left: the monitoring query itself.
    EXPECT_EQ(left.at(0).at(0), Value::integer(1));
    EXPECT_EQ(left.at(0).at(1), Value::integer(1));
    // The single transaction left must be the current one, read-only, with one of the two listed
    // isolation modes.
    EXPECT_EQ(left.at(0).at(2), Value::integer(1))
        << "the one transaction left is not the kept read";
}

// With trimChar set, CHAR(5) 'ab' reads back as 'ab', while the VARCHAR keeps its own trailing
// blanks. A connection without it reads the CHAR as 'ab' followed by three blanks.
TEST(FirebirdDriver, TrimCharTrimsTheBlanksOfFixedLengthTextOnly) {
    TestDatabase database("trim", "CREATE TABLE T (C CHAR(5), VC VARCHAR(5));");
    DriverOptions trim = options();
    trim.trimChar = true;
    Link trimming(database.path(), trim);
    trimming.exec("insert into T (C, VC) values ('ab', 'ab  ')");
    EXPECT_EQ(trimming.rows("select C, VC from T").at(0),
              (std::vector<Value>{Value::text("ab"), Value::text("ab  ")}));
    Link plain(database.path());
    EXPECT_EQ(plain.rows("select C from T").at(0).at(0), Value::text("ab   "));
}

// A fixed-length text value comes without the blanks the engine adds past the column's declared
// characters (twice as many bytes for BIG_5, four times for UTF8), and only those: its own
// characters, blanks included, stay as a single-byte table gives them.
struct FixedCase {
    const char* name;
    const char* column;
    std::string written;
    // The text expected back, padded with blanks to the declared number of characters; for OCTETS
    // it is padded with zero bytes.
    std::string read;
};

class FirebirdDriverFixedText : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FirebirdDriverFixedText, ComesWithItsDeclaredCharactersOnly) {
    // A function-local static, so one database is shared by all cases. Each case deletes from T
    // before writing.
    static TestDatabase database(
        "fixed",
        "CREATE TABLE T (B1 CHAR(1), B8 CHAR(8), N8 CHAR(8) CHARACTER SET NONE, "
        "U4 CHAR(4) CHARACTER SET UTF8, O4 CHAR(4) CHARACTER SET OCTETS);",
        false);
    const FixedCase& c = GetParam();
    for (const char* charSet : {"BIG_5", ""}) {
        SCOPED_TRACE(charSet);
        Link link(database.path(), options(charSet));
        link.exec("delete from T");
        link.exec(std::string("insert into T (") + c.column + ") values (?)",
                  {Value::text(c.written)});
        // The same expected text must come back with BIG_5 and with no character set.
        EXPECT_EQ(link.rows(std::string("select ") + c.column + " from T").at(0).at(0),
                  Value::text(c.read));
        // The value read finds its row again, as the optimistic check of a write does.
        EXPECT_EQ(
            link.exec(std::string("update T set ") + c.column + " = ? where " + c.column + " = ?",
                      {Value::text(c.read), Value::text(c.read)}),
            1);
    }
}

// Worked examples: "D04" in CHAR(8) reads back with 5 blanks, making 8 characters. Two Chinese
// characters get 6 blanks, and eight fill the column with none. "D4" in a UTF8 CHAR(4) gets 2
// blanks. "ab" in an OCTETS CHAR(4) gets two zero bytes.
INSTANTIATE_TEST_SUITE_P(
    CharSets, FirebirdDriverFixedText,
    ::testing::Values(
        FixedCase{"flag_big5", "B1", "Y", "Y"}, FixedCase{"code_big5", "B8", "D04", "D04     "},
        FixedCase{"chinese_big5", "B8", big5("甲乙"), big5("甲乙") + "      "},
        FixedCase{"own_blanks_big5", "B8", "a b     ", "a b     "},
        FixedCase{"full_big5", "B8", big5("一二三四五六七八"), big5("一二三四五六七八")},
        FixedCase{"code_none", "N8", "D04", "D04     "}, FixedCase{"code_utf8", "U4", "D4", "D4  "},
        FixedCase{"octets", "O4", "ab", std::string("ab\0\0", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Quote character and loading.

struct QuoteCase {
    const char* name;
    std::optional<int> dialect;
    // The expected quote: empty for dialect 1, a double quote otherwise.
    const char* quote;
};

class FirebirdDriverQuote : public ::testing::TestWithParam<QuoteCase> {};

// Dialect 1 gives no identifier quote. Dialect 3, or no dialect given, gives a double quote.
// Counting the one row of RDB$DATABASE shows each connection works.
TEST_P(FirebirdDriverQuote, FollowsTheDialect) {
    static TestDatabase database("quote", "", false);
    DriverOptions o = options();
    o.sqlDialect = GetParam().dialect;
    Link link(database.path(), o);
    EXPECT_EQ(link.connection->identifierQuote(), GetParam().quote);
    EXPECT_EQ(link.count("RDB$DATABASE"), 1);
}

INSTANTIATE_TEST_SUITE_P(Dialects, FirebirdDriverQuote,
                         ::testing::Values(QuoteCase{"dialect_1", 1, ""},
                                           QuoteCase{"dialect_3", 3, "\""},
                                           QuoteCase{"dialect_not_given", std::nullopt, "\""}),
                         [](const auto& info) { return std::string(info.param.name); });

class FirebirdDriverUnloadableClient : public ::testing::TestWithParam<const char*> {};

TEST_P(FirebirdDriverUnloadableClient, EntryPointFailsAndHandsOutNoDriver) {
    // Preset to a non-null value so the test can see that a failing entry point sets the
    // out-parameter to null.
    db::Driver* driver = reinterpret_cast<db::Driver*>(0x1);
    EXPECT_NE(entryPoint()(GetParam(), "", &driver), 0);
    EXPECT_EQ(driver, nullptr);
}

// A library that does not exist, one without the client's functions, and no name at all.
INSTANTIATE_TEST_SUITE_P(Loading, FirebirdDriverUnloadableClient,
                         ::testing::Values("libno-such-client.so.9", "libm.so.6", ""));

}  // namespace
