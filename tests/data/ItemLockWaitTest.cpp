// A post on a row that another terminal holds locked, through the Firebird server: the wait is
// bounded by the connection's lock timeout, and the refused change stays pending.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/Error.h"

using plusitem::data::PlusItemData;
using plusitem::test::DirectLink;
using plusitem::test::errorOf;
using plusitem::test::ServerDatabase;
using plusitem::test::TestConfig;
using Clock = std::chrono::steady_clock;

namespace {

// Ends the other user's transaction if our post is still waiting long after it should have
// given up, so that a wait without limit fails the test instead of hanging it.
class Rescue {
  public:
    Rescue(DirectLink& other, std::chrono::seconds after)
        : thread_([this, &other, after] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, after, [this] { return finished_; })) {
                  fired_ = true;
                  other.release();
              }
          }) {}
    // Called once the post has returned; true when the rescue had to end the wait.
    bool stop() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
        return fired_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool fired_ = false;
    std::thread thread_;
};

struct LockCase {
    const char* name;
    const char* settings;  // the lock settings of the connection section
    int timeout;           // seconds the post may wait; 0: none
    bool otherCommits;     // how the other terminal ends its transaction
};

class LockWait : public testing::TestWithParam<LockCase> {};

TEST_P(LockWait, PostGivesUpAfterTheLockTimeoutAndKeepsTheChangePending) {
    const LockCase& c = GetParam();
    const auto server = plusitem::test::serverSettings();
    if (server.host.empty()) {
        GTEST_SKIP() << "no Firebird server for this run: set PLUSITEM_FB_SERVER=127.0.0.1";
    }
    ServerDatabase database("lockwait");
    TestConfig config("lockwait");
    config.writeStandard(database.connectString(), "", server.user, server.password);
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=" + database.connectString() +
                            "\nUser_Name=" + server.user + "\nPassword=" + server.password +
                            "\nServerCharSet=BIG_5\nSQLDialect=3\n" + c.settings);
    DirectLink other(database.connectString(), server.user, server.password);
    other.exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')");
    PlusItemData data(config.locator());
    data.loaded();

    // The other terminal changes the row and leaves its transaction open.
    other.hold("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");

    data.CDS_PlusItem.Edit();
    data.CDS_PlusItemITEM_REMARK.setAsString("mine");
    Rescue rescue(other, std::chrono::seconds(c.timeout + 10));
    const auto start = Clock::now();
    const std::string error = errorOf([&] { data.CDS_PlusItem.Post(); });
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_FALSE(rescue.stop()) << "the post waited " << waited << " s, until the other gave up";
    std::printf("[ lock wait ] %s: the post returned after %.3f s with: %s\n", c.name, waited,
                error.c_str());
    RecordProperty("waited_ms", static_cast<int>(waited * 1000));

    // Firebird counts the timeout in whole seconds from the second the wait began: it ends
    // between timeout - 1 and timeout seconds after.
    EXPECT_LT(waited, c.timeout + 1.0);
    EXPECT_GE(waited, c.timeout - 1.0);
    // The text of a lock conflict, as without waiting.
    EXPECT_EQ(error.rfind("SQL Server Error: ", 0), 0u) << error;
    EXPECT_NE(error.find("update conflicts with concurrent update"), std::string::npos) << error;
    EXPECT_EQ(data.CDS_PlusItem.changeCount(), 1);
    EXPECT_EQ(data.CDS_PlusItemITEM_REMARK.asString(), "mine");
    EXPECT_FALSE(data.SQLConnection1.inTransaction());

    data.CDS_PlusItem.Edit();
    data.CDS_PlusItemITEM_REMARK.setAsString("mine again");
    if (c.otherCommits) {
        other.commit();
        EXPECT_EQ(errorOf([&] { data.CDS_PlusItem.Post(); }),
                  "Record not found or changed by another user");
        EXPECT_EQ(data.CDS_PlusItem.changeCount(), 1);
        const auto rows = other.query("select ITEM_NAME, ITEM_REMARK from PLUS_ITEM");
        EXPECT_EQ(rows.at(0).at(0).bytes(), "theirs");
        EXPECT_TRUE(rows.at(0).at(1).isNull());
    } else {
        other.release();
        EXPECT_EQ(errorOf([&] { data.CDS_PlusItem.Post(); }), "no error");
        EXPECT_EQ(data.CDS_PlusItem.changeCount(), 0);
        const auto rows = other.query("select ITEM_NAME, ITEM_REMARK from PLUS_ITEM");
        EXPECT_EQ(rows.at(0).at(0).bytes(), "bee");
        EXPECT_EQ(rows.at(0).at(1).bytes(), "mine again");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Server, LockWait,
    testing::Values(
        LockCase{"TimeoutThenRolledBack", "WaitOnLocks=True\nLock Timeout=2\n", 2, false},
        LockCase{"TimeoutThenCommitted", "WaitOnLocks=True\nLock Timeout= 1 \n", 1, true},
        // No wait at all: the conflict is reported at once, whatever the timeout.
        LockCase{"NoWait", "Lock Timeout=5\nWaitOnLocks=False\n", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
