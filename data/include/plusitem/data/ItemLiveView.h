#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Field.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/db/SqlQuery.h"

namespace plusitem::data {

// Keeps the item record set up to date with what other tills commit, without a Refresh: a check
// finds the items that changed, reads them again, and lets the rows that are gone go
// (ClientDataSet::takeCommitted: the cursor, the window and an edit stay as they are).
//
// Which items changed comes from the database's journal of changes (PLUS_ITEM_JOURNAL, with the
// trigger of sql/live-updates.sql that fills it) when it has one: the opening reads only its
// highest number, and a check reads the entries past the highest it has taken in. Numbers are
// taken in the order transactions ask for them, not the order they commit: a number missing
// below the highest seen belongs to a transaction that was still active at the reading (or was
// rolled back). Such a transaction's number is at least the oldest active one read before that
// reading, and below the next transaction read after it, so from then on the checks also read
// the entries of transactions from that oldest active one on, until the database's oldest
// active transaction has passed that next one: every transaction that could have held a
// missing number has then ended, and its entry, if it committed, was read. The opening starts
// such a watch too (a transaction active then may commit an entry below the highest number).
//
// Without the journal each row's version (RDB$RECORD_VERSION: the transaction that wrote it) is
// held by ITEM_ID instead; a check reads every row's version in one statement and reads again
// only the rows whose version differs, new rows included.
//
// A check runs when the database's event alert PLUS_ITEM_CHANGED says another commit touched the
// table (sql/live-updates.sql adds the trigger that posts it), when the dialog's window becomes
// active again and on Refresh; without the trigger the other two still work. When the link is
// gone (broken off, timed out, lost), a check connects again first, in the background, and then
// reads every version: what others committed meanwhile comes in, and the alert is asked for on
// the new link; a failed attempt is tried again a second later.
//
// The reading runs in the background on the connection's thread, so that the user's typing is
// never held up; it is taken in once done (checkIfDue again). If the user used the connection
// meanwhile (a post, a look-up) what was read may be older than what the dialog holds: it is
// dropped and read again.
//
// Threads: everything here belongs to the record set's thread, except what an alert or a reading
// touches elsewhere. The alert (on a thread of the driver's) only sets the shared due flag, which
// the alert's closure keeps alive on its own, so that an alert delivered while the view goes
// away writes nothing freed. The reading (on the connection's thread) writes found_ and the
// journal query's state, and reads source_, versions_, journal_, taken_ and stale_, while the
// record set's thread leaves them alone: from startAhead until finishAhead in takeIn, which is
// the only place that hands found_ over and applies it (readVersions and checkIfDue wait for a
// reading first). connectingAgain_ and nextConnectAttempt_ are the record set's thread's alone.
class ItemLiveView {
  public:
    static constexpr const char* EventName = "PLUS_ITEM_CHANGED";

    ItemLiveView(db::SqlConnection& connection, db::ClientDataSet& items, const db::Field& itemId);

    // The versions of every row, read just before the items are (re)loaded (a change committed
    // between the two is then read again at the next check, never missed), and made the ones
    // held once the rows are in: a load that fails leaves the versions with the rows they
    // belong to.
    void readVersions();
    void rowsLoaded();

    // Optional: called on a thread of the driver's or the connection's when an alert came or a
    // reading ended. It may only note the fact (the dialog does not set one: it looks at due()
    // and readingEnded() between its operations). Set before listen.
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }
    // Starts listening for the alert (again after each check).
    void listen();
    // Whether an alert came that no check has answered yet.
    bool due() const { return *due_; }
    // A check is due as if an alert had come (the window became active again).
    void markDue() { *due_ = true; }

    // Takes in a reading that has ended; else starts one when an alert came (or when forced).
    // False while it cannot start (an operation of the user's runs, the record set is closed)
    // and it stays due, or while a reading runs.
    bool checkIfDue(bool force = false);
    // Whether a reading runs in the background.
    bool reading() const { return reading_; }
    // Whether a reading has ended and waits to be taken in (rows may come, go or change).
    bool readingEnded() const { return reading_ && connection_.aheadFinished(); }

    // Whether the checks read the journal of changes (else every row's version).
    bool readsJournal() const { return source_ == Source::Journal; }
    // Whether the checks also read the entries of transactions that were still active at an
    // earlier reading (see the class comment).
    bool watching() const { return journal_.watchFrom.has_value(); }

    // Rows read again by the checks so far.
    std::int64_t rowsRead() const { return rowsRead_; }

  private:
    using Versions = std::unordered_map<std::string, std::int64_t>;
    // Where the journal stood: every entry up to low taken in, and the watch for entries of
    // transactions that were still active (see the class comment).
    struct JournalMark {
        std::int64_t low = 0;
        std::optional<std::int64_t> watchFrom;  // the oldest active transaction then
        std::int64_t watchUntil = 0;            // the next transaction after it; 0: not read yet
    };
    // What one reading found, written on the connection's thread.
    struct Found {
        bool ok = false;
        Versions versions;
        JournalMark journal;
        std::vector<std::int64_t> entries;  // numbers taken in while a watch is on
        bool watchEnded = false;
        std::vector<std::vector<db::Value>> rows;
        std::vector<std::string> gone;
    };
    bool journalKept();
    JournalMark journalMark();
    void readJournal(std::vector<std::string>& keys);  // on the connection's thread
    Versions currentVersions();
    std::vector<std::vector<db::Value>> readRows(const std::vector<std::string>& keys);
    using Clock = std::chrono::steady_clock;
    void readChanges(bool connectFirst);  // on the connection's thread
    void takeIn();

    db::SqlConnection& connection_;
    db::ClientDataSet& items_;
    const db::Field& itemId_;
    db::SqlQuery versionQuery_;
    db::SqlQuery rowQuery_;
    enum class Source { Unknown, Versions, Journal };
    Source source_ = Source::Unknown;  // found out at the first load
    db::SqlQuery journalQuery_;
    Versions versions_;
    Versions versionsRead_;  // read for a load that has not ended yet
    JournalMark journal_;
    JournalMark journalRead_;  // read for a load that has not ended yet
    // Entries taken in while a watch is on, which its reading would find again.
    std::unordered_set<std::int64_t> taken_;
    // Rows a check left alone (being edited, a change of ours pending): read at the next one.
    std::unordered_set<std::string> stale_;
    std::function<void()> wake_;
    // Shared with the alert's closure, which may outlive this object.
    std::shared_ptr<std::atomic<bool>> due_ = std::make_shared<std::atomic<bool>>(false);
    bool known_ = false;  // the versions were read
    // The connection's link the alert was last asked for on: a new link (after a break-off, a
    // time-out, a lost or reset connection) knows nothing of it, and what others committed while
    // there was none is unknown too, so a check is due.
    std::uint64_t listenedOn_ = 0;
    bool reading_ = false;
    bool connectingAgain_ = false;          // the reading running now connects again first
    Clock::time_point nextConnectAttempt_;  // after a failed attempt to connect again
    std::uint64_t handOversAtStart_ = 0;
    std::uint64_t generation_ = 0;  // grows with each reading of every version
    std::uint64_t generationAtStart_ = 0;
    Found found_;
    std::int64_t rowsRead_ = 0;
};

}  // namespace plusitem::data
