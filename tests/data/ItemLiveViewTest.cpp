// Other tills' commits taken into an open dialog's item record set: the database's alert after
// each commit, the rows read again by their version (and only those), the cursor, the window and
// a row being edited left as they are; a database without the trigger; a burst of commits.
// Embedded and through the test server.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "ConflictTestSupport.h"
#include "ItemTestSupport.h"

using plusitem::data::ItemLiveView;
using plusitem::data::PlusItemData;
using plusitem::test::DirectLink;
using plusitem::test::rowText;

namespace {

const std::vector<std::string> RowsABC = {
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('A', 'ay')",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('B', 'bee')",
    "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('D', 'dee')",
};

// The dialog's data over a fresh database, embedded or through the test server, listening.
class LiveItems {
  public:
    LiveItems(const std::string& name, bool server, const std::vector<std::string>& rows,
              const std::string& extraSql = "") {
        if (server) {
            // The schema's change goes before the dialog's data loads, as in a shop's database.
            std::vector<std::string> setUp = rows;
            if (!extraSql.empty()) {
                setUp.insert(setUp.begin(), extraSql);
            }
            serverItems_ = std::make_unique<plusitem::test::ServerItems>(name, setUp);
            data_ = &serverItems_->data();
            other_ = &serverItems_->other();
        } else {
            embedded_ = std::make_unique<plusitem::test::ItemData>(
                name, rows, extraSql.empty() ? "" : extraSql + ";");
            (*embedded_)->loaded();
            data_ = &embedded_->data();
            other_ = &embedded_->other();
        }
        live().setWake([this] { ++woken_; });
        live().listen();
    }

    PlusItemData* operator->() { return data_; }
    ItemLiveView& live() { return data_->liveView(); }
    DirectLink& other() { return *other_; }
    // The configuration of an embedded database's dialog.
    const plusitem::test::TestConfig& embeddedConfig() const { return embedded_->config(); }

    // Waits for the alert (or gives up after the time given) and checks.
    bool alerted(std::chrono::milliseconds within = std::chrono::seconds(5)) {
        const auto until = std::chrono::steady_clock::now() + within;
        while (!live().due() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool due = live().due();
        check(false);
        return due;
    }
    // A check to its end: the reading in the background, then taking it in.
    void check(bool force) {
        live().checkIfDue(force);
        while (live().reading()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            live().checkIfDue();
        }
    }

    std::string recordSet() const {
        std::string out;
        for (int r = 0; r < data_->CDS_PlusItem.recordCount(); ++r) {
            out += (out.empty() ? "" : "; ") + rowText({data_->CDS_PlusItemITEM_ID.valueAt(r),
                                                        data_->CDS_PlusItemITEM_NAME.valueAt(r)});
        }
        return out;
    }
    std::string table() {
        std::string out;
        for (const auto& row :
             other_->query("select ITEM_ID, ITEM_NAME from PLUS_ITEM order by 1")) {
            out += (out.empty() ? "" : "; ") + rowText(row);
        }
        return out;
    }
    std::string current() const { return data_->CDS_PlusItemITEM_ID.asString(); }

  private:
    std::unique_ptr<plusitem::test::ServerItems> serverItems_;
    std::unique_ptr<plusitem::test::ItemData> embedded_;
    PlusItemData* data_ = nullptr;
    DirectLink* other_ = nullptr;
    std::atomic<int> woken_{0};
};

class LiveView : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (GetParam() && plusitem::test::serverSettings().host.empty()) {
            GTEST_SKIP() << "no Firebird server for this run: set PLUSITEM_FB_SERVER=127.0.0.1";
        }
    }
    std::string name(const std::string& base) const {
        return base + (GetParam() ? "_server" : "_embedded");
    }
};

}  // namespace

TEST_P(LiveView, OtherTillsCommitsComeInWithTheCursorWhereItWas) {
    LiveItems items(name("live"), GetParam(), RowsABC);
    items.alerted(std::chrono::milliseconds(300));  // a first alert may come with the count so far
    items->CDS_PlusItem.Next();
    ASSERT_EQ(items.current(), "B");
    const std::int64_t readBefore = items.live().rowsRead();

    items.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");
    ASSERT_TRUE(items.alerted());
    EXPECT_EQ(items.recordSet(), "A ay; B theirs; D dee");
    items.other().exec("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('C', 'see')");
    ASSERT_TRUE(items.alerted());
    EXPECT_EQ(items.recordSet(), "A ay; B theirs; C see; D dee");  // in ITEM_ID order
    items.other().exec("delete from PLUS_ITEM where ITEM_ID = 'A'");
    ASSERT_TRUE(items.alerted());
    EXPECT_EQ(items.recordSet(), "B theirs; C see; D dee");
    EXPECT_EQ(items.current(), "B");
    // One row read for each row that changed or came; none for the one that went.
    EXPECT_EQ(items.live().rowsRead() - readBefore, 2);

    // The current row deleted: the cursor goes to the row after it, as after a delete.
    items.other().exec("delete from PLUS_ITEM where ITEM_ID = 'B'");
    ASSERT_TRUE(items.alerted());
    EXPECT_EQ(items.current(), "C");
    EXPECT_EQ(items->CDS_PlusItem.state(), plusitem::db::DataSetState::Browse);
}

TEST_P(LiveView, ARowBeingEditedIsLeftAsItIsUntilItIsPosted) {
    LiveItems items(name("liveedit"), GetParam(), RowsABC);
    items.alerted(std::chrono::milliseconds(300));
    items->CDS_PlusItem.Next();
    items->CDS_PlusItem.Edit();
    items->CDS_PlusItemITEM_NAME.setAsString("mine");
    items.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID in ('B', 'D')");
    ASSERT_TRUE(items.alerted());
    EXPECT_EQ(items->CDS_PlusItem.state(), plusitem::db::DataSetState::Edit);
    EXPECT_EQ(items->CDS_PlusItemITEM_NAME.asString(), "mine");
    EXPECT_EQ(items.recordSet(), "A ay; B mine; D theirs");
    // Cancelled, the row shows what the other till wrote once the next check has run.
    items->CDS_PlusItem.Cancel();
    EXPECT_EQ(items.recordSet(), "A ay; B bee; D theirs");
    items.check(true);
    EXPECT_EQ(items.recordSet(), "A ay; B theirs; D theirs");
    EXPECT_EQ(items.current(), "B");
}

TEST_P(LiveView, WithoutTheTriggerChangesComeAtTheNextCheck) {
    LiveItems items(name("livenotrigger"), GetParam(), RowsABC, "DROP TRIGGER PLUS_ITEM_CHANGED");
    items.alerted(std::chrono::milliseconds(300));
    items.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");
    EXPECT_FALSE(items.alerted(std::chrono::milliseconds(1500)));
    EXPECT_EQ(items.recordSet(), "A ay; B bee; D dee");
    items.check(true);  // the window active again
    EXPECT_EQ(items.recordSet(), "A ay; B theirs; D dee");
}

TEST_P(LiveView, ABurstOfCommitsEndsWithTheTableAndNoNeedlessReads) {
    std::vector<std::string> rows;
    for (int i = 0; i < 50; ++i) {
        rows.push_back("insert into PLUS_ITEM (ITEM_ID, ITEM_NAME) values ('I" +
                       std::to_string(100 + i) + "', 'n')");
    }
    LiveItems items(name("liveburst"), GetParam(), rows);
    items.alerted(std::chrono::milliseconds(300));
    const std::int64_t readBefore = items.live().rowsRead();
    constexpr int kCommits = 1000;
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; i < kCommits; ++i) {
            items.other().exec("update PLUS_ITEM set ITEM_NAME = ? where ITEM_ID = ?",
                               {plusitem::db::Value::text("v" + std::to_string(i)),
                                plusitem::db::Value::text("I" + std::to_string(100 + i % 50))});
        }
        writing = false;
    });
    // The dialog's loop: a check whenever an alert has come.
    while (writing) {
        items.check(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    writer.join();
    items.alerted();
    EXPECT_EQ(items.recordSet(), items.table());
    // Never a row read that had not changed since it was last read.
    EXPECT_LE(items.live().rowsRead() - readBefore, kCommits);
    EXPECT_GE(items.live().rowsRead() - readBefore, 50);
}

// A delete that waits to be written (the other till changed the row first, and the user went
// back from the conflict box) is not undone by the live view when the other till's change comes
// in, and taking the database's version afterwards leaves the row once.
TEST_P(LiveView, APendingDeleteIsNotBroughtBackByTheOtherTillsChange) {
    LiveItems items(name("livedelete"), GetParam(), RowsABC);
    items.alerted(std::chrono::milliseconds(300));
    plusitem::test::ScriptedResolver resolver(items->CDS_PlusItemITEM_ID);
    items->CDS_PlusItem.setConflictResolver(&resolver);
    // Changed by the other till before this one's delete, and not taken in yet.
    items.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");
    items->CDS_PlusItem.Next();
    // Refused: going back keeps it pending.
    EXPECT_EQ(plusitem::test::errorOf([&] { items->CDS_PlusItem.Delete(); }), "Operation aborted");
    ASSERT_EQ(resolver.asked.size(), 1u);
    ASSERT_EQ(items->CDS_PlusItem.changeCount(), 1);
    ASSERT_EQ(items.recordSet(), "A ay; D dee");
    items.check(true);
    EXPECT_EQ(items.recordSet(), "A ay; D dee");
    resolver.answers.push_back(plusitem::db::ConflictAnswer::TakeDatabase);
    items->CDS_PlusItem.ApplyUpdates(0);
    EXPECT_EQ(items->CDS_PlusItem.changeCount(), 0);
    items.check(true);
    EXPECT_EQ(items.recordSet(), "A ay; B theirs; D dee");
    EXPECT_EQ(items.table(), "A ay; B theirs; D dee");
}

// Each new link of the connection (after a break-off, a time-out, a lost or reset connection)
// knows nothing of the alert: the first check after it asks for the alert again, and commits
// made after that come by themselves.
TEST_P(LiveView, TheAlertIsAskedForAgainOnEveryNewLink) {
    LiveItems items(name("liverelink"), GetParam(), RowsABC);
    items.alerted(std::chrono::milliseconds(300));
    for (int link = 0; link < 2; ++link) {
        items->SQLConnection1.close();
        items->SQLConnection1.open();
        items.check(false);  // what the dialog's timer does between operations
        const std::string name = "theirs" + std::to_string(link);
        items.other().exec("update PLUS_ITEM set ITEM_NAME = '" + name + "' where ITEM_ID = 'B'");
        ASSERT_TRUE(items.alerted()) << "link " << link;
        EXPECT_EQ(items.recordSet(), "A ay; B " + name + "; D dee");
    }
}

// An alert that is being delivered while the connection goes: the link's end waits for the
// delivery to finish, so that nothing the delivery uses is let go under it.
TEST_P(LiveView, ALinkEndsOnlyAfterADeliveryThatRuns) {
    auto items = std::make_unique<LiveItems>(name("livegone"), GetParam(), RowsABC);
    items->alerted(std::chrono::milliseconds(300));
    std::atomic<bool> inDelivery{false};
    std::atomic<bool> release{false};
    std::atomic<bool> released{false};
    items->live().setWake([&] {
        inDelivery = true;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        released = true;
    });
    items->live().listen();
    items->other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");
    for (int i = 0; i < 5000 && !inDelivery; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(inDelivery);
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        (*items)->SQLConnection1.close();
        closed = true;
    });
    // Held as long as the delivery runs: a fixed while, then the delivery ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool closedDuringDelivery = closed;
    release = true;
    closer.join();
    EXPECT_FALSE(closedDuringDelivery);
    EXPECT_TRUE(released);
    items.reset();
}

// A Refresh whose load fails (the link lost on its way) leaves the versions held with the rows
// shown: a change the other till made before it still comes at the next check.
TEST(LiveViewRefresh, ARefreshThatFailsLeavesTheViewWithItsRows) {
    LiveItems items("liverefreshlost_embedded", false, RowsABC);
    items.alerted(std::chrono::milliseconds(300));
    plusitem::test::FaultInjection fault;
    items->SQLConnection1.close();
    plusitem::test::FaultInjection::useIn(items.embeddedConfig());
    items->SQLConnection1.open();  // the same database through the fault driver
    items.live().listen();
    fault.reset();
    items.other().exec("update PLUS_ITEM set ITEM_NAME = 'theirs' where ITEM_ID = 'B'");
    items->SQLConnection1.setTraceHandler(
        [&](const std::string& sql, const std::vector<plusitem::db::Value>&) {
            if (sql.rfind("select * from PLUS_ITEM\r\norder by ITEM_ID", 0) == 0) {
                fault.arm("fetch", 1);
            }
        });
    EXPECT_NE(plusitem::test::errorOf([&] { items->CDS_PlusItem.Refresh(); }), "no error");
    EXPECT_EQ(items.recordSet(), "A ay; B bee; D dee");
    items->SQLConnection1.open();  // the user's next operation connects again
    items.check(true);
    EXPECT_EQ(items.recordSet(), "A ay; B theirs; D dee");
}

// Journal numbers are taken in the order transactions ask for them, not the order they commit:
// the other till's transaction takes its number first and commits last. Both changes show; the
// watch for the missing number ends once that transaction has ended, and so it does when the
// transaction is rolled back instead (its number is never waited for beyond that).
TEST_P(LiveView, CommitsOutOfTheirJournalOrderAllShow) {
    for (const bool rolledBack : {false, true}) {
        SCOPED_TRACE(rolledBack ? "rolled back" : "committed");
        LiveItems items(name(rolledBack ? "liveorderback" : "liveorder"), GetParam(), RowsABC);
        ASSERT_TRUE(items.live().readsJournal());
        items.alerted(std::chrono::milliseconds(300));
        const plusitem::test::ServerSettings s = plusitem::test::serverSettings();
        const std::string path = items->SQLConnection1.params().value("Database");
        std::unique_ptr<DirectLink> third =
            GetParam() ? std::make_unique<DirectLink>(path, s.user, s.password)
                       : std::make_unique<DirectLink>(path);
        items.other().hold("update PLUS_ITEM set ITEM_NAME = 'first' where ITEM_ID = 'A'");
        third->exec("update PLUS_ITEM set ITEM_NAME = 'second' where ITEM_ID = 'D'");
        ASSERT_TRUE(items.alerted());
        EXPECT_EQ(items.recordSet(), "A ay; B bee; D second");
        EXPECT_TRUE(items.live().watching());
        if (rolledBack) {
            items.other().release();
        } else {
            items.other().commit();
            ASSERT_TRUE(items.alerted());
            EXPECT_EQ(items.recordSet(), "A first; B bee; D second");
        }
        // Later commits end the watch once every transaction that could hold the missing
        // number has ended.
        for (int i = 0; i < 5 && items.live().watching(); ++i) {
            third->exec("update PLUS_ITEM set ITEM_NAME = 'n" + std::to_string(i) +
                        "' where ITEM_ID = 'B'");
            ASSERT_TRUE(items.alerted());
        }
        EXPECT_FALSE(items.live().watching());
        EXPECT_EQ(items.recordSet(), items.table());
    }
}

// After the link is lost (a network failure, or the user's break-off) the view connects again by
// itself, with no operation of the user's: the other till's commits made meanwhile come in. A
// failed attempt is tried again a while later, not at every check.
TEST(LiveViewReconnect, ALostLinkIsMadeAgainWithoutTheUser) {
    struct Case {
        const char* how;
        bool breakOff;
        bool firstAttemptFails;
    };
    for (const Case& c : {Case{"network failure", false, false}, Case{"break-off", true, false},
                          Case{"network failure, server still away", false, true}}) {
        SCOPED_TRACE(c.how);
        LiveItems items(std::string("livereconnect") + (c.breakOff ? "b" : "n") +
                            (c.firstAttemptFails ? "f" : ""),
                        false, RowsABC);
        items.alerted(std::chrono::milliseconds(300));
        plusitem::test::FaultInjection fault;
        items->SQLConnection1.close();
        plusitem::test::FaultInjection::useIn(items.embeddedConfig());
        items->SQLConnection1.open();
        items.live().listen();
        fault.reset();
        if (c.breakOff) {
            // The user breaks a Refresh off while one of its fetches runs.
            fault.hold("fetch", 1);
            std::thread user(
                [&] { plusitem::test::errorOf([&] { items->CDS_PlusItem.Refresh(); }); });
            fault.awaitHeld();
            items->SQLConnection1.breakOff();
            fault.release();
            user.join();
        } else {
            fault.arm("fetch", 1);
            plusitem::test::errorOf([&] { items->CDS_PlusItem.Refresh(); });
        }
        ASSERT_TRUE(items->SQLConnection1.lost());
        items.other().exec("update PLUS_ITEM set ITEM_NAME = 'meanwhile' where ITEM_ID = 'B'");
        if (c.firstAttemptFails) {
            fault.reset();
            fault.arm("connect", 1);
            items.check(false);
            EXPECT_EQ(fault.fired(), 1);
            items.check(false);  // too soon after the failed attempt: no new one
            EXPECT_EQ(fault.calls("connect"), 1);
        }
        // What the dialog's timer does between operations, with no key pressed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (items.recordSet() != "A ay; B meanwhile; D dee" &&
               std::chrono::steady_clock::now() < until) {
            items.check(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(items.recordSet(), "A ay; B meanwhile; D dee");
        EXPECT_FALSE(items->SQLConnection1.lost());
        // (The fault driver has no alerts: the window tests through the server show the alert
        // on the new link.)
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, LiveView, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "server" : "embedded"; });
