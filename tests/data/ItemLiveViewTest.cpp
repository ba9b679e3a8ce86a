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
            serverItems_ = std::make_unique<plusitem::test::ServerItems>(name, rows);
            data_ = &serverItems_->data();
            other_ = &serverItems_->other();
        } else {
            embedded_ = std::make_unique<plusitem::test::ItemData>(
                name, rows, extraSql.empty() ? "" : extraSql + ";");
            (*embedded_)->loaded();
            data_ = &embedded_->data();
            other_ = &embedded_->other();
        }
        if (server && !extraSql.empty()) {
            other_->exec(extraSql);
        }
        live().setWake([this] { ++woken_; });
        live().listen();
    }

    PlusItemData* operator->() { return data_; }
    ItemLiveView& live() { return data_->liveView(); }
    DirectLink& other() { return *other_; }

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

INSTANTIATE_TEST_SUITE_P(Databases, LiveView, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "server" : "embedded"; });
