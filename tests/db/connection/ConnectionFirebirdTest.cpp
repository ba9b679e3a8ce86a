// The connection over the real Firebird driver: embedded and through the server on 127.0.0.1.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "TestSupport.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/SqlConnection.h"

using plusitem::db::SqlConnection;
using plusitem::db::Value;
using plusitem::test::DirectLink;
using plusitem::test::ServerDatabase;
using plusitem::test::TestConfig;
using plusitem::test::TestDatabase;

namespace {

// Skips the current test when serverSettings() reports an empty host. GTEST_SKIP returns from the
// enclosing function, so the macro is used in a test body or in SetUp. In SetUp, the skip keeps
// the test body from running.
#define REQUIRE_SERVER()                                                                     \
    if (plusitem::test::serverSettings().host.empty()) {                                     \
        GTEST_SKIP() << "no Firebird server for this run: set PLUSITEM_FB_SERVER=127.0.0.1"; \
    }

// The database path reaches the config with blanks on both sides. The open must still succeed, and
// the fresh PLUS_ITEM table must count 0 rows, so the blanks are not taken as part of the file
// name.
TEST(FirebirdConnection, EmbeddedConnectWithBlanksAroundDatabase) {
    TestDatabase db("conn");
    TestConfig config("conn");
    // Two leading and two trailing blanks are the point of this test. The open below has to
    // succeed with them in place.
    config.writeStandard("  " + db.path() + "  ");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    EXPECT_EQ(c.state(), SqlConnection::State::Open);
    // The standard config connects in a dialect whose identifier quote is the double quote
    // character.
    EXPECT_EQ(c.identifierQuote(), "\"");
    auto cursor = c.openQuery("select count(*) from PLUS_ITEM");
    std::vector<Value> row;
    ASSERT_TRUE(cursor->fetch(row));
    EXPECT_EQ(row.at(0).integerValue().raw, 0);
    // The cursor is released before close, so no cursor of this connection is still open when it
    // closes.
    cursor.reset();
    c.close();
    EXPECT_EQ(c.state(), SqlConnection::State::Closed);
}

// Each execute returns the statement's own count: 1 per insert, 0 for the update that matches no
// row, 2 for the update of both rows, and 1 for the delete. After the commit, a separate link sees
// only A2, with remark "both".
TEST(FirebirdConnection, RowsAffectedAndTransactions) {
    TestDatabase db("rows");
    TestConfig config("rows");
    config.writeStandard(db.path());
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    // There is no open() call before this: the test relies on startTransaction connecting when the
    // connection is not yet open.
    c.startTransaction();
    EXPECT_EQ(c.execute("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values (?, ?)",
                        {Value::text("A1"), Value::text("one")}),
              1);
    EXPECT_EQ(c.execute("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values (?, ?)",
                        {Value::text("A2"), Value::text("two")}),
              1);
    EXPECT_EQ(c.execute("update PLUS_ITEM set ITEM_REMARK = ? where ITEM_ID = ?",
                        {Value::text("x"), Value::text("none")}),
              0);
    EXPECT_EQ(c.execute("update PLUS_ITEM set ITEM_REMARK = ?", {Value::text("both")}), 2);
    EXPECT_EQ(c.execute("delete from PLUS_ITEM where ITEM_ID = ?", {Value::text("A1")}), 1);
    c.commit();
    EXPECT_FALSE(c.inTransaction());
    // DirectLink is a second, independent link to the same file. What it reads is what was
    // committed, not what the connection under test alone sees.
    DirectLink other(db.path());
    const auto rows = other.query("select ITEM_ID, ITEM_REMARK from PLUS_ITEM");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].bytes(), "A2");
    EXPECT_EQ(rows[0][1].bytes(), "both");

    // Deleting every row and then rolling back must leave the one committed row, counted again
    // through the other link.
    c.startTransaction();
    c.execute("delete from PLUS_ITEM", {});
    c.rollback();
    EXPECT_EQ(other.query("select ITEM_ID from PLUS_ITEM").size(), 1u);
}

// A statement the server refuses raises db::Error. Its text starts with "SQL Server Error: " and
// names the missing table, and the connection stays Open afterwards.
TEST(FirebirdConnection, RefusedStatementGivesTheServerText) {
    TestDatabase db("refused");
    TestConfig config("refused");
    config.writeStandard(db.path());
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    try {
        c.execute("insert into NO_SUCH_TABLE values (1)", {});
        FAIL() << "executed";
    } catch (const plusitem::db::Error& e) {
        const std::string text = e.what();
        // rfind(prefix, 0) only searches from position 0, so it returns 0 exactly when the text
        // starts with the prefix.
        EXPECT_EQ(text.rfind("SQL Server Error: ", 0), 0u) << text;
        EXPECT_NE(text.find("NO_SUCH_TABLE"), std::string::npos) << text;
    }
    EXPECT_EQ(c.state(), SqlConnection::State::Open);
}

// connectError returns the text of the error raised by connecting with this config. A missing
// embedded file must give the header with code 0x0015, followed by the server's own text.
TEST(FirebirdConnection, MissingEmbeddedDatabaseFile) {
    TestConfig config("missing");
    config.writeStandard(config.dir() + "/no-such.fdb");
    const std::string text = plusitem::test::connectError(config);
    EXPECT_EQ(text.rfind("dbExpress Error: [0x0015]: Connection failed\r\nSQL Server Error: ", 0),
              0u)
        << text;
}

// The driver library is loadable, but its VendorLib names a client library that cannot be loaded.
// The whole error text must be exactly "Unable to Load" plus that library name.
TEST(FirebirdConnection, ClientLibraryNotLoadable) {
    TestConfig config("noclient");
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=/tmp/x.fdb\n");
    config.writeDrivers(
        std::string("[Interbase]\nLibraryName=") + PLUSITEM_FB_DRIVER +
        "\nVendorLib=libno-such-client.so.9\nGetDriverFunc=getSQLDriverINTERBASE\n");
    EXPECT_EQ(plusitem::test::connectError(config), "Unable to Load libno-such-client.so.9");
}

// Runs the same insert and commit through the server instead of embedded. It is skipped unless
// PLUSITEM_FB_SERVER gives a host.
TEST(FirebirdConnection, ThroughTheServer) {
    REQUIRE_SERVER();
    const auto server = plusitem::test::serverSettings();
    ServerDatabase db("server");
    TestConfig config("server");
    // The arguments are the database, extra config lines (none here), then the server's user and
    // password.
    config.writeStandard(db.connectString(), "", server.user, server.password);
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    c.startTransaction();
    EXPECT_EQ(c.execute("insert into ACC_KIND (ACC_NO, ACC_NAME) values (?, ?)",
                        {Value::text("1101"), Value::text("cash")}),
              1);
    c.commit();
}

// A wrong password gives the header with code 0x000C, followed by the server's text. The last
// check makes sure the password given appears nowhere in the message.
TEST(FirebirdConnection, WrongPasswordThroughTheServer) {
    REQUIRE_SERVER();
    const auto server = plusitem::test::serverSettings();
    ServerDatabase db("wrongpw");
    TestConfig config("wrongpw");
    config.writeStandard(db.connectString(), "", server.user, "not-the-password");
    const std::string text = plusitem::test::connectError(config);
    EXPECT_EQ(
        text.rfind("dbExpress Error: [0x000C] Invalid Username/Password\r\nSQL Server Error: ", 0),
        0u)
        << text;
    EXPECT_EQ(text.find("not-the-password"), std::string::npos) << "the password leaked: " << text;
}

// The connect string joins the server host and the path of a file that is never created in a fresh
// directory.
TEST(FirebirdConnection, MissingDatabaseThroughTheServer) {
    REQUIRE_SERVER();
    const auto server = plusitem::test::serverSettings();
    TestConfig config("srvmissing");
    config.writeStandard(server.host + ":" + config.dir() + "/none.fdb", "", server.user,
                         server.password);
    const std::string text = plusitem::test::connectError(config);
    EXPECT_EQ(text.rfind("dbExpress Error: [0x0015]: Connection failed\r\nSQL Server Error: ", 0),
              0u)
        << text;
}

// Only the header up to "Connection failed" is checked here, without the "SQL Server Error" part
// that the other connect failures require.
TEST(FirebirdConnection, UnreachableServer) {
    TestConfig config("unreachable");
    // Nothing listens on this port of the loopback address.
    config.writeStandard("127.0.0.1/3999:/tmp/none.fdb", "", "SYSDBA", "x");
    const std::string text = plusitem::test::connectError(config);
    EXPECT_EQ(text.rfind("dbExpress Error: [0x0015]: Connection failed", 0), 0u) << text;
}

}  // namespace

// --- Calls on the connection's own thread, with the test server frozen (its own ctest entry,
// with the driver's ServerFreeze tests: nothing else may use the server meanwhile).

namespace {

using Clock = std::chrono::steady_clock;

// Waits as a window would: it keeps running (counts its turns) until the work is done, and
// breaks the call off after breakAfter when that is set.
class TurningWaiter : public plusitem::db::CallWaiter {
  public:
    // The waiter holds a reference to the pointer, not a copy of it. The fixture builds the waiter
    // while self is still null and sets self later, and this reference sees that later value.
    explicit TurningWaiter(SqlConnection*& connection) : connection_(connection) {}
    // Runs on the calling thread, which it records, and polls done every 10 ms, counting one turn
    // per poll. When breakAfter is set, breakOff is called once after that span; brokenOff keeps
    // it from repeating. The loop then goes on waiting until the connection sets done.
    void wait(const std::atomic<bool>& done) override {
        ++waits;
        caller = std::this_thread::get_id();
        const auto start = Clock::now();
        bool brokenOff = false;
        while (!done.load()) {
            ++turns;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (breakAfter && !brokenOff && Clock::now() - start >= *breakAfter) {
                brokenOff = true;
                connection_->breakOff();
            }
        }
    }
    // The tests expect this call to come from a thread other than the one that waits, so wakes is
    // atomic, and worker records that thread's id.
    void wake() override {
        ++wakes;
        worker = std::this_thread::get_id();
    }

    // An empty breakAfter means wait never breaks the call off.
    std::optional<Clock::duration> breakAfter;
    int waits = 0;
    std::atomic<int> wakes = 0;
    int turns = 0;
    std::thread::id caller;
    std::thread::id worker;

  private:
    // This is bound to the fixture's self member, so breakOff reaches whichever connection
    // connect() stored there last.
    SqlConnection*& connection_;
};

// Skips unless both a server host and the server's process id are known. FrozenServer needs that
// id to stop and resume the process.
class ServerFreezeConnection : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_SERVER();
        pid = plusitem::test::serverPid();
        if (pid <= 0) {
            GTEST_SKIP() << "the test server's process is not known: set "
                            "PLUSITEM_FB_SERVER_PIDFILE";
        }
    }
    // A connection with the waiter, to a fresh database through the server.
    std::unique_ptr<SqlConnection> connect(const std::string& name, const std::string& extra) {
        const auto server = plusitem::test::serverSettings();
        db = std::make_unique<ServerDatabase>(name);
        config = std::make_unique<TestConfig>(name);
        config->writeStandard(db->connectString(), extra, server.user, server.password);
        auto c = std::make_unique<SqlConnection>("SQLConnection1", "Tovrel", config->locator());
        // self is set before setCallWaiter and open, so a break-off from the waiter during the
        // open already reaches this connection.
        self = c.get();
        // The waiter is installed before open, so the open itself already runs through wait and
        // wake.
        c->setCallWaiter(&waiter);
        c->open();
        return c;
    }
    // Counts ACC_KIND through its own DirectLink to the same server database. The result shows
    // committed rows, independent of the connection under test.
    std::int64_t countThroughAnother() {
        const auto server = plusitem::test::serverSettings();
        DirectLink other(db->connectString(), server.user, server.password);
        return other.query("select count(*) from ACC_KIND").at(0).at(0).integerValue().raw;
    }
    // Turns a db::Error into its message and success into "no error". Any other exception type
    // passes through unchanged.
    static std::string errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const plusitem::db::Error& e) {
            return e.what();
        }
        return "no error";
    }
    // Inserts one ACC_KIND row with the given key and the fixed name 'x', and reports the outcome
    // through errorOf.
    static std::string insert(SqlConnection& c, const char* accNo) {
        return errorOf([&] {
            c.execute("insert into ACC_KIND (ACC_NO, ACC_NAME) values (?, 'x')",
                      {Value::text(accNo)});
        });
    }

    int pid = 0;
    SqlConnection* self = nullptr;
    // self is declared just above, so the waiter's reference binds to an existing member for the
    // fixture's whole life.
    TurningWaiter waiter{self};
    std::unique_ptr<ServerDatabase> db;
    std::unique_ptr<TestConfig> config;
};

// The expected time-out text is compared byte for byte with the error message. The digit 3 is
// spliced in on its own and matches the Request Timeout=3 used by the test below.
const std::string kTimedOut3 =
    "\xB8\xEA\xAE\xC6\xAE\x77\xA6\x62\x20"
    "3"
    "\x20\xAC\xED\xA4\xBA\xA8\x53\xA6\xB3\xA6\x5E\xC0\xB3\xA1\x41\xA4\x77\xA4\xA4\xC2\x5F\xB3\x73"
    "\xBD"
    "\x75\xA1\x43\xA9\x7C\xA5\xBC\xA6\x73\xC0\xC9\xAA\xBA\xAD\xD7\xA7\xEF\xA4\xB4\xAB\x4F\xAF\x64"
    "\xA1"
    "\x43";  // 資料庫在 3 秒內沒有回應，已中斷連線。尚未存檔的修改仍保留。
// The expected break-off text is compared byte for byte with the error message.
const std::string kBrokenOff =
    "\xA4\x77\xA4\xA4\xC2\x5F\xBB\x50\xB8\xEA\xAE\xC6\xAE\x77\xAA\xBA\xB3\x73\xBD\x75\xA1\x43\xA9"
    "\x7C"
    "\xA5\xBC\xA6\x73\xC0\xC9\xAA\xBA\xAD\xD7\xA7\xEF\xA4\xB4\xAB\x4F\xAF\x64\xA1\x43";  // 已中斷與資料庫的連線。…

}  // namespace

// The calls run on the connection's thread while the caller goes on; a frozen server's call is
// broken off at the bound, and after the server goes on the next operation connects again and
// writes once.
TEST_F(ServerFreezeConnection, TheCallerGoesOnAndTheNextOperationConnectsAgain) {
    // Request Timeout=3 is an extra config line that bounds each call on this connection to 3 s.
    auto c = connect("handover", "Request Timeout=3\n");
    EXPECT_EQ(insert(*c, "1"), "no error");
    // The first insert already went through wait, and its wake came from a thread other than the
    // caller's.
    EXPECT_GT(waiter.waits, 0);
    EXPECT_NE(waiter.worker, waiter.caller);
    std::string error;
    Clock::duration waited{};
    int turns = 0;
    {
        // FrozenServer stops the server's process by its id for this block. The server goes on
        // again when the block ends.
        const plusitem::test::FrozenServer frozen(pid);
        const int before = waiter.turns;
        const auto start = Clock::now();
        error = insert(*c, "2");
        waited = Clock::now() - start;
        turns = waiter.turns - before;
    }
    EXPECT_EQ(error, kTimedOut3);
    EXPECT_GE(waited, std::chrono::seconds(3));
    // The upper bound is the 3 s limit plus 3 s of slack for the break-off to finish.
    EXPECT_LE(waited, std::chrono::seconds(3 + 3));
    // At 10 ms per turn, a 3 s wait gives about 300 turns. More than 100 shows that wait kept
    // looping instead of blocking the caller.
    EXPECT_GT(turns, 100) << "the caller did not go on while it waited";
    EXPECT_TRUE(c->lost());
    // The server goes on: one new connect, one write.
    EXPECT_EQ(insert(*c, "2"), "no error");
    EXPECT_FALSE(c->lost());
    EXPECT_EQ(countThroughAnother(), 2);
}

// Breaking off ends the wait at once (the client's cancel, its abort at the latest 2 s later),
// with its own text; the connection is found again afterwards.
TEST_F(ServerFreezeConnection, BreakingOffEndsTheWait) {
    // With Request Timeout=30, only the waiter's break-off after 1 s can end the wait within the 1
    // + 3 s checked below.
    auto c = connect("breakoff", "Request Timeout=30\n");
    EXPECT_EQ(insert(*c, "1"), "no error");
    waiter.breakAfter = std::chrono::seconds(1);
    std::string error;
    Clock::duration waited{};
    {
        const plusitem::test::FrozenServer frozen(pid);
        const auto start = Clock::now();
        error = insert(*c, "2");
        waited = Clock::now() - start;
    }
    // Cleared so the following insert runs without a break-off.
    waiter.breakAfter.reset();
    EXPECT_EQ(error, kBrokenOff);
    EXPECT_LE(waited, std::chrono::seconds(1 + 3));
    EXPECT_EQ(insert(*c, "2"), "no error");
    EXPECT_EQ(countThroughAnother(), 2);
}

// A transaction whose link is lost ends without a trace: its roll-back sends nothing, no
// transaction stays counted, and the next transaction runs on a new connection.
TEST_F(ServerFreezeConnection, ALostTransactionLeavesNothingBehind) {
    // Request Timeout=2 makes the frozen insert fail after about 2 s while the transaction is
    // still open.
    auto c = connect("losttx", "Request Timeout=2\n");
    c->startTransaction();
    {
        const plusitem::test::FrozenServer frozen(pid);
        EXPECT_NE(insert(*c, "1"), "no error");
        // The failed insert leaves the connection reporting that it is inside a transaction.
        EXPECT_TRUE(c->inTransaction());
        const auto start = Clock::now();
        // The roll-back returns without error within 500 ms even though the server is still
        // frozen, so it cannot be waiting for an answer from it.
        EXPECT_EQ(errorOf([&] { c->rollback(); }), "no error");
        EXPECT_LE(Clock::now() - start, std::chrono::milliseconds(500));
    }
    EXPECT_FALSE(c->inTransaction());
    c->startTransaction();
    EXPECT_EQ(insert(*c, "2"), "no error");
    c->commit();
    // Only the second: the first one's transaction went with its link.
    EXPECT_EQ(countThroughAnother(), 1);
}
