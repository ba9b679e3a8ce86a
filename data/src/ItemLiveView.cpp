#include "plusitem/data/ItemLiveView.h"

#include <algorithm>
#include <chrono>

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
      rowQuery_("SQL_PlusItemRows", &connection) {
    versionQuery_.setCommandText("select ITEM_ID, RDB$RECORD_VERSION from PLUS_ITEM");
    versionQuery_.setKeepPrepared(true);
    rowQuery_.setCommandText(rowSql());
    rowQuery_.setKeepPrepared(true);
}

void ItemLiveView::readVersions() {
    // Part of opening or refreshing: a failure fails them, as the load's would. A reading still
    // running ends before the hand-over starts: only then is anything here touched.
    versionsRead_ = currentVersions();
}

void ItemLiveView::rowsLoaded() {
    // What a reading started before the load found is dropped when it is taken in: the
    // generation has moved on.
    ++generation_;
    stale_.clear();
    versions_ = std::move(versionsRead_);
    versionsRead_.clear();
    known_ = true;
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
        Versions now = currentVersions();
        std::vector<std::string> changed;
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
    versions_ = std::move(found.versions);
    if (found.rows.empty() && found.gone.empty()) {
        return;
    }
    rowsRead_ += static_cast<std::int64_t>(found.rows.size());
    const std::vector<std::string> leftAlone =
        items_.takeCommitted(itemId_, found.rows, found.gone);
    stale_ = std::unordered_set<std::string>(leftAlone.begin(), leftAlone.end());
    for (const std::string& key : leftAlone) {
        versions_.emplace(key, -1);  // a row that is gone stays known, to go at the next check
    }
}

}  // namespace plusitem::data
