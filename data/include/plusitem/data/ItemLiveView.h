#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Field.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/db/SqlQuery.h"

namespace plusitem::data {

// Keeps the item record set up to date with what other tills commit, without a Refresh. Each
// row's version (RDB$RECORD_VERSION: the transaction that wrote it) is held by ITEM_ID; a check
// reads every row's version in one statement and reads again only the rows whose version
// differs, new rows included, and lets the rows that are gone go (ClientDataSet::takeCommitted:
// the cursor, the window and an edit stay as they are).
//
// A check runs when the database's event alert PLUS_ITEM_CHANGED says another commit touched the
// table (sql/live-updates.sql adds the trigger that posts it), when the dialog's window becomes
// active again and on Refresh; without the trigger the other two still work.
//
// The reading runs in the background on the connection's thread, so that the user's typing is
// never held up; it is taken in once done (checkIfDue again, woken). If the user used the
// connection meanwhile (a post, a look-up) what was read may be older than what the dialog
// holds: it is dropped and read again.
class ItemLiveView {
  public:
    static constexpr const char* EventName = "PLUS_ITEM_CHANGED";

    ItemLiveView(db::SqlConnection& connection, db::ClientDataSet& items, const db::Field& itemId);

    // The versions of every row, read just before the items are (re)loaded: a change committed
    // between the two is then read again at the next check, never missed.
    void readVersions();

    // Called on a thread of the driver's or the connection's when an alert came or a reading
    // ended: it must only hand over to the record set's thread, which then calls checkIfDue.
    // Set before listen.
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }
    // Starts listening for the alert (again after each check).
    void listen();
    // Whether an alert came that no check has answered yet.
    bool due() const { return due_; }

    // Takes in a reading that has ended; else starts one when an alert came (or when forced).
    // False while it cannot start (an operation of the user's runs, the record set is closed)
    // and it stays due, or while a reading runs.
    bool checkIfDue(bool force = false);
    // Whether a reading runs in the background.
    bool reading() const { return reading_; }

    // Rows read again by the checks so far.
    std::int64_t rowsRead() const { return rowsRead_; }

  private:
    using Versions = std::unordered_map<std::string, std::int64_t>;
    // What one reading found, written on the connection's thread.
    struct Found {
        bool ok = false;
        Versions versions;
        std::vector<std::vector<db::Value>> rows;
        std::vector<std::string> gone;
    };
    Versions currentVersions();
    std::vector<std::vector<db::Value>> readRows(const std::vector<std::string>& keys);
    void readChanges();  // on the connection's thread
    void takeIn();

    db::SqlConnection& connection_;
    db::ClientDataSet& items_;
    const db::Field& itemId_;
    db::SqlQuery versionQuery_;
    db::SqlQuery rowQuery_;
    Versions versions_;
    // Rows a check left alone (being edited, a change of ours pending): read at the next one.
    std::unordered_set<std::string> stale_;
    std::function<void()> wake_;
    std::atomic<bool> due_{false};
    bool known_ = false;  // the versions were read
    bool reading_ = false;
    std::uint64_t handOversAtStart_ = 0;
    std::uint64_t generation_ = 0;  // grows with each reading of every version
    std::uint64_t generationAtStart_ = 0;
    Found found_;
    std::int64_t rowsRead_ = 0;
};

}  // namespace plusitem::data
