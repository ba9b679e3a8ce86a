// The dialog's first connect and load run on the connection's thread while the dialog builds its
// controls: the caller is free meanwhile, a failure comes out where the caller waits for the
// load, and data let go while its load still runs waits for the load and leaves nothing behind.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ItemTestSupport.h"
#include "plusitem/db/Error.h"

using plusitem::test::errorOf;
using plusitem::test::ItemData;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> threeItems() {
    return {"insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values ('A', 'a', '1101')",
            "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values ('B', 'b', '1101')",
            "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, ACC_NO) values ('C', 'c', '1101')"};
}

}  // namespace

TEST(ItemLoadAhead, TheLoadRunsWhileTheCallerGoesOn) {
    ItemData d("ahead", threeItems());
    std::atomic<bool> itemsRead = false;
    std::atomic<std::thread::id> readBy{};
    d->SQLConnection1.setTraceHandler(
        [&](const std::string& sql, const std::vector<plusitem::db::Value>&) {
            if (sql.find("PLUS_ITEM") != std::string::npos) {
                readBy = std::this_thread::get_id();
                itemsRead = true;
            }
        });
    d->startLoading();
    // The caller does not wait: the items are read while it goes on.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!itemsRead && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(itemsRead);
    EXPECT_NE(readBy.load(), std::this_thread::get_id());
    d->finishLoading(nullptr);
    ASSERT_TRUE(d->CDS_PlusItem.active());
    EXPECT_EQ(d->CDS_PlusItem.recordCount(), 3);
    EXPECT_EQ(d->CDS_PlusItemITEM_ID.asString(), "A");
    // Afterwards the connection works as before, on the caller's thread without a waiter.
    d->CDS_PlusItem.Edit();
    d->CDS_PlusItemITEM_NAME.setAsString("changed");
    d->CDS_PlusItem.Post();
    EXPECT_EQ(
        d.other().query("select ITEM_NAME from PLUS_ITEM where ITEM_ID = 'A'").at(0).at(0).bytes(),
        "changed");
}

TEST(ItemLoadAhead, AFailureComesOutWhereTheCallerWaits) {
    plusitem::test::TestConfig config("aheadfail");
    config.writeStandard("/nonexistent/folder/items.fdb");
    plusitem::data::PlusItemData data(config.locator());
    data.startLoading();
    const std::string error = errorOf([&] { data.finishLoading(nullptr); });
    EXPECT_NE(error, "no error");
    EXPECT_NE(error.find("items.fdb"), std::string::npos) << error;
    EXPECT_FALSE(data.CDS_PlusItem.active());
    EXPECT_FALSE(data.SQLConnection1.connected());
}

// The dialog could not be made (its controls failed): the data goes while its load runs. It waits
// for the load, disconnects, and the database opens again at once.
TEST(ItemLoadAhead, DataLetGoWhileItsLoadRunsLeavesNothingBehind) {
    ItemData d("aheadgone", threeItems());
    for (int i = 0; i < 3; ++i) {
        auto data = std::make_unique<plusitem::data::PlusItemData>(d.config().locator());
        data->startLoading();
        data.reset();
    }
    EXPECT_EQ(d.reopened()->CDS_PlusItem.recordCount(), 3);
    // Through another link: no attachment of the data let go is left on the database.
    EXPECT_EQ(d.other()
                  .query("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                         "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0")
                  .at(0)
                  .at(0)
                  .integerValue()
                  .raw,
              0);
}
