// The connection over the real Firebird driver: embedded and through the server on 127.0.0.1.

#include <gtest/gtest.h>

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

#define REQUIRE_SERVER()                                                                     \
    if (plusitem::test::serverSettings().host.empty()) {                                     \
        GTEST_SKIP() << "no Firebird server for this run: set PLUSITEM_FB_SERVER=127.0.0.1"; \
    }

TEST(FirebirdConnection, EmbeddedConnectWithBlanksAroundDatabase) {
    TestDatabase db("conn");
    TestConfig config("conn");
    config.writeStandard("  " + db.path() + "  ");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    EXPECT_EQ(c.state(), SqlConnection::State::Open);
    EXPECT_EQ(c.identifierQuote(), "\"");
    auto cursor = c.openQuery("select count(*) from PLUS_ITEM");
    std::vector<Value> row;
    ASSERT_TRUE(cursor->fetch(row));
    EXPECT_EQ(row.at(0).integerValue().raw, 0);
    cursor.reset();
    c.close();
    EXPECT_EQ(c.state(), SqlConnection::State::Closed);
}

TEST(FirebirdConnection, RowsAffectedAndTransactions) {
    TestDatabase db("rows");
    TestConfig config("rows");
    config.writeStandard(db.path());
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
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
    DirectLink other(db.path());
    const auto rows = other.query("select ITEM_ID, ITEM_REMARK from PLUS_ITEM");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].bytes(), "A2");
    EXPECT_EQ(rows[0][1].bytes(), "both");

    c.startTransaction();
    c.execute("delete from PLUS_ITEM", {});
    c.rollback();
    EXPECT_EQ(other.query("select ITEM_ID from PLUS_ITEM").size(), 1u);
}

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
        EXPECT_EQ(text.rfind("SQL Server Error: ", 0), 0u) << text;
        EXPECT_NE(text.find("NO_SUCH_TABLE"), std::string::npos) << text;
    }
    EXPECT_EQ(c.state(), SqlConnection::State::Open);
}

TEST(FirebirdConnection, MissingEmbeddedDatabaseFile) {
    TestConfig config("missing");
    config.writeStandard(config.dir() + "/no-such.fdb");
    const std::string text = plusitem::test::connectError(config);
    EXPECT_EQ(text.rfind("dbExpress Error: [0x0015]: Connection failed\r\nSQL Server Error: ", 0),
              0u)
        << text;
}

TEST(FirebirdConnection, ClientLibraryNotLoadable) {
    TestConfig config("noclient");
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=/tmp/x.fdb\n");
    config.writeDrivers(
        std::string("[Interbase]\nLibraryName=") + PLUSITEM_FB_DRIVER +
        "\nVendorLib=libno-such-client.so.9\nGetDriverFunc=getSQLDriverINTERBASE\n");
    EXPECT_EQ(plusitem::test::connectError(config), "Unable to Load libno-such-client.so.9");
}

TEST(FirebirdConnection, ThroughTheServer) {
    REQUIRE_SERVER();
    const auto server = plusitem::test::serverSettings();
    ServerDatabase db("server");
    TestConfig config("server");
    config.writeStandard(db.connectString(), "", server.user, server.password);
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    c.startTransaction();
    EXPECT_EQ(c.execute("insert into ACC_KIND (ACC_NO, ACC_NAME) values (?, ?)",
                        {Value::text("1101"), Value::text("cash")}),
              1);
    c.commit();
}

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

TEST(FirebirdConnection, UnreachableServer) {
    TestConfig config("unreachable");
    // Nothing listens on this port of the loopback address.
    config.writeStandard("127.0.0.1/3999:/tmp/none.fdb", "", "SYSDBA", "x");
    const std::string text = plusitem::test::connectError(config);
    EXPECT_EQ(text.rfind("dbExpress Error: [0x0015]: Connection failed", 0), 0u) << text;
}

}  // namespace
