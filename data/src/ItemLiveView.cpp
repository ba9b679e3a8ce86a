#include "plusitem/data/ItemLiveView.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>

#include "plusitem/db/Error.h"

namespace plusitem::data {

namespace {

// Rows read again in one statement, the keys as parameters (a short batch repeats its last key).
constexpr std::size_t kRowsPerRead = 50;

// Between two attempts in the background to connect again: a server coming back is seen within it.
constexpr std::chrono::milliseconds kConnectAgainPause{1000};

std::string rowSql() {
    std::string sql = "select * from PLUS_ITEM where ITEM_ID in (?";
    for (std::size_t i = 1; i < kRowsPerRead; ++i) {
        sql += ", ?";
    }
    return sql + ")";
}

}  // namespace

ItemLiveView::ItemLiveView(db::SqlConnection& connection, db::ClientDataSet& items,
                           const db::Field& itemId)
    : connection_(connection),
      items_(items),
      itemId_(itemId),
      versionQuery_("SQL_PlusItemVersions", &connection),
      rowQuery_("SQL_PlusItemRows", &connection),
      journalQuery_("SQL_PlusItemJournal", &connection) {
    versionQuery_.setCommandText("select ITEM_ID, RDB$RECORD_VERSION from PLUS_ITEM");
    versionQuery_.setKeepPrepared(true);
    rowQuery_.setCommandText(rowSql());
    rowQuery_.setKeepPrepared(true);
    journalQuery_.setCommandText(
        "select JOURNAL_NO, ITEM_ID_BEFORE, ITEM_ID_AFTER from PLUS_ITEM_JOURNAL "
        "where JOURNAL_NO > ? or TRANSACTION_ID >= ?");
    journalQuery_.setKeepPrepared(true);
}

void ItemLiveView::readVersions() {
    // Part of opening or refreshing: a failure fails them, as the load's would. A reading still
    // running ends before the hand-over starts: only then is anything here touched.
    if (source_ == Source::Unknown) {
        source_ = journalKept() ? Source::Journal : Source::Versions;
    }
    if (source_ == Source::Journal) {
        journalRead_ = journalMark();
    } else {
        versionsRead_ = currentVersions();
    }
}

void ItemLiveView::rowsLoaded() {
    // What a reading started before the load found is dropped when it is taken in: the
    // generation has moved on.
    ++generation_;
    stale_.clear();
    if (source_ == Source::Journal) {
        journal_ = journalRead_;
        taken_.clear();
    } else {
        versions_ = std::move(versionsRead_);
        versionsRead_.clear();
    }
    known_ = true;
}

bool ItemLiveView::journalKept() {
    if (!connection_.transactionMarks()) {
        return false;
    }
    // The table, and the trigger that fills it, active.
    db::SqlQuery kept("SQL_PlusItemJournalKept", &connection_);
    kept.setCommandText(
        "select count(*) from RDB$RELATIONS r where r.RDB$RELATION_NAME = 'PLUS_ITEM_JOURNAL' "
        "and exists (select 1 from RDB$TRIGGERS t where t.RDB$TRIGGER_NAME = 'PLUS_ITEM_CHANGED' "
        "and coalesce(t.RDB$TRIGGER_INACTIVE, 0) = 0 "
        "and t.RDB$TRIGGER_SOURCE containing 'PLUS_ITEM_JOURNAL')");
    return connection_.handOver([&] {
        kept.open();
        std::vector<db::Value> row;
        const bool found =
            kept.fetch(row) && !row.empty() && row[0].isInteger() && row[0].integerValue().raw > 0;
        kept.close();
        return found;
    });
}

ItemLiveView::JournalMark ItemLiveView::journalMark() {
    return connection_.handOver([this] {
        JournalMark mark;
        // Read before the highest number: a transaction still active at that reading is at least
        // as old as this oldest active one.
        const auto marks = connection_.transactionMarks();
        db::SqlQuery highest("SQL_PlusItemJournalHighest", &connection_);
        highest.setCommandText("select max(JOURNAL_NO) from PLUS_ITEM_JOURNAL");
        highest.open();
        std::vector<db::Value> row;
        if (highest.fetch(row) && !row.empty() && row[0].isInteger()) {
            mark.low = row[0].integerValue().raw;
        }
        highest.close();
        mark.watchFrom = marks ? marks->oldestActive : 0;
        return mark;
    });
}

void ItemLiveView::readJournal(std::vector<std::string>& keys) {
    const auto marks = connection_.transactionMarks();
    if (!marks) {
        throw db::Error("SQL_PlusItemJournal: the driver cannot say where transactions stand");
    }
    JournalMark mark = journal_;
    if (mark.watchFrom && mark.watchUntil == 0) {
        // Every transaction active at the last reading has a number below this one.
        mark.watchUntil = marks->next;
    }
    // Every transaction that could have held a missing number has ended: this reading finds its
    // entry if it committed, and is the watch's last.
    const bool lastOfTheWatch = mark.watchFrom && marks->oldestActive > mark.watchUntil;
    journalQuery_.close();
    journalQuery_.setParams(
        {db::Value::integer(mark.low),
         db::Value::integer(mark.watchFrom.value_or(std::numeric_limits<std::int64_t>::max()))});
    journalQuery_.open();
    std::set<std::int64_t> numbers;
    std::int64_t highest = mark.low;
    std::vector<db::Value> row;
    while (journalQuery_.fetch(row)) {
        if (row.size() < 3 || !row[0].isInteger()) {
            continue;
        }
        const std::int64_t number = row[0].integerValue().raw;
        if (taken_.count(number) != 0 || !numbers.insert(number).second) {
            continue;
        }
        highest = std::max(highest, number);
        for (int column : {1, 2}) {
            if (row[column].isText()) {
                keys.push_back(row[column].bytes());
            }
        }
    }
    journalQuery_.close();
    bool missing = false;
    for (std::int64_t n = mark.low + 1; n <= highest && !missing; ++n) {
        missing = numbers.count(n) == 0 && taken_.count(n) == 0;
    }
    mark.low = highest;
    if (lastOfTheWatch) {
        mark.watchFrom.reset();
        mark.watchUntil = 0;
        found_.watchEnded = true;
    }
    if (missing) {
        // Its transaction was active at this reading: at least as old as the oldest active one
        // read before it, and below the next one the following check reads.
        mark.watchFrom =
            std::min(mark.watchFrom.value_or(marks->oldestActive), marks->oldestActive);
        mark.watchUntil = 0;
    }
    found_.journal = mark;
    if (mark.watchFrom) {
        found_.entries.assign(numbers.begin(), numbers.end());
    }
}

ItemLiveView::Versions ItemLiveView::currentVersions() {
    return connection_.handOver([this] {
        Versions versions;
        versionQuery_.close();
        versionQuery_.open();
        std::vector<db::Value> row;
        while (versionQuery_.fetch(row)) {
            if (row.size() >= 2 && row[0].isText() && row[1].isInteger()) {
                versions.emplace(row[0].bytes(), row[1].integerValue().raw);
            }
        }
        versionQuery_.close();
        return versions;
    });
}

std::vector<std::vector<db::Value>> ItemLiveView::readRows(const std::vector<std::string>& keys) {
    return connection_.handOver([&] {
        std::vector<std::vector<db::Value>> rows;
        for (std::size_t from = 0; from < keys.size(); from += kRowsPerRead) {
            std::vector<db::Value> params;
            for (std::size_t i = 0; i < kRowsPerRead; ++i) {
                params.push_back(db::Value::text(keys[std::min(from + i, keys.size() - 1)]));
            }
            rowQuery_.close();
            rowQuery_.setParams(std::move(params));
            rowQuery_.open();
            std::vector<db::Value> row;
            while (rowQuery_.fetch(row)) {
                rows.push_back(row);
            }
            rowQuery_.close();
        }
        return rows;
    });
}

void ItemLiveView::listen() {
    listenedOn_ = connection_.links();
    // The driver's thread sees only what this closure holds: the flag, and a copy of the wake.
    connection_.listen(EventName, [due = due_, wake = wake_] {
        *due = true;
        if (wake) {
            wake();
        }
    });
}

bool ItemLiveView::checkIfDue(bool force) {
    if (reading_) {
        if (!connection_.aheadFinished()) {
            return false;
        }
        takeIn();
        return true;
    }
    // A link that is gone hears no alert: it is made again in the background, so that other
    // tills' changes keep coming after a break-off, a time-out or a server's restart with no key
    // pressed (the user's next operation would otherwise be the first to connect).
    const bool linkGone = !connection_.connected() || connection_.lost();
    if (!force && !*due_ && !linkGone && connection_.links() == listenedOn_) {
        return true;
    }
    if (!items_.active() || connection_.busyIndicator().operating()) {
        return false;
    }
    if (linkGone &&
        (!known_ || connection_.inTransaction() || Clock::now() < nextConnectAttempt_)) {
        return false;
    }
    *due_ = false;
    if (!known_) {
        return true;
    }
    reading_ = true;
    connectingAgain_ = linkGone;
    handOversAtStart_ = connection_.handOvers();
    generationAtStart_ = generation_;
    found_ = Found();
    connection_.startAhead([this, linkGone] { readChanges(linkGone); });
    return false;
}

void ItemLiveView::readChanges(bool connectFirst) {
    try {
        if (connectFirst) {
            connection_.connectAgain();
        }
        // Listening again first: a commit while this reading runs makes it due once more.
        listen();
        std::vector<std::string> changed;
        if (source_ == Source::Journal) {
            readJournal(changed);
            changed.insert(changed.end(), stale_.begin(), stale_.end());
            std::sort(changed.begin(), changed.end());
            changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
            if (!changed.empty()) {
                found_.rows = readRows(changed);
            }
            // An item named by an entry that has no row any more is gone.
            std::unordered_set<std::string> read;
            for (const auto& r : found_.rows) {
                if (!r.empty() && r[0].isText()) {
                    read.insert(r[0].bytes());
                }
            }
            for (const std::string& key : changed) {
                if (read.count(key) == 0) {
                    found_.gone.push_back(key);
                }
            }
        } else {
            Versions now = currentVersions();
            for (const auto& [key, version] : now) {
                const auto held = versions_.find(key);
                if (held == versions_.end() || held->second != version || stale_.count(key) != 0) {
                    changed.push_back(key);
                }
            }
            for (const auto& [key, version] : versions_) {
                if (now.count(key) == 0) {
                    found_.gone.push_back(key);
                }
            }
            if (!changed.empty()) {
                found_.rows = readRows(changed);
            }
            found_.versions = std::move(now);
        }
        found_.ok = true;
    } catch (const std::exception&) {
        // Nothing to say while the user did nothing: the next operation of the user's meets the
        // same trouble and reports it.
        found_.ok = false;
    }
    if (wake_) {
        wake_();  // taken in on the record set's thread
    }
}

void ItemLiveView::takeIn() {
    connection_.finishAhead(nullptr);  // ended: does not wait, and threw nothing
    reading_ = false;
    Found found = std::move(found_);
    found_ = Found();
    // A link that could not be made again is tried again a while later, not at every check.
    nextConnectAttempt_ =
        connectingAgain_ && !found.ok ? Clock::now() + kConnectAgainPause : Clock::time_point();
    connectingAgain_ = false;
    if (!found.ok) {
        return;
    }
    if (generation_ != generationAtStart_ || connection_.handOvers() != handOversAtStart_) {
        // The user's own operations came in between: what was read may be older than what is
        // held. Read again.
        *due_ = true;
        return;
    }
    if (source_ == Source::Journal) {
        journal_ = found.journal;
        if (found.watchEnded) {
            taken_.clear();
        }
        taken_.insert(found.entries.begin(), found.entries.end());
    } else {
        versions_ = std::move(found.versions);
    }
    if (found.rows.empty() && found.gone.empty()) {
        return;
    }
    rowsRead_ += static_cast<std::int64_t>(found.rows.size());
    const std::vector<std::string> leftAlone =
        items_.takeCommitted(itemId_, found.rows, found.gone);
    stale_ = std::unordered_set<std::string>(leftAlone.begin(), leftAlone.end());
    if (source_ == Source::Versions) {
        for (const std::string& key : leftAlone) {
            versions_.emplace(key, -1);  // a row that is gone stays known, to go at the next check
        }
    }
}

}  // namespace plusitem::data
