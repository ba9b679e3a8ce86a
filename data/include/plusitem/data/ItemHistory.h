#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plusitem::db {
class ClientDataSet;
class SqlConnection;
}  // namespace plusitem::db

namespace plusitem::data {

// One entry of an item's history, from the journal of changes (PLUS_ITEM_JOURNAL). Texts are
// code page 950.
struct ItemHistoryEntry {
    // A column that changed: its title as the grid shows it, its value before and after as the
    // grid shows it (empty where there is none: a new item has no before, a deleted one no after).
    struct Change {
        std::string label;
        std::string before;
        std::string after;
    };
    std::int64_t number = 0;  // JOURNAL_NO
    char kind = 'U';          // I insert, U change, K change of the code, D delete
    std::string codeBefore;
    std::string codeAfter;
    std::string changedAt;  // "YYYY-MM-DD HH:MM:SS"
    std::string till;
    std::string dbUser;
    std::vector<Change> changes;
};

// Reads the history of one item from the journal: the entries whose code before or after is the
// item's code and, through each change of code into it, those of the codes it had before (each
// up to that change), newest first. Every value is a parameter. The whole reading crosses to the
// connection's thread as one hand-over.
//
// Threads: the caller's (the dialog's) alone; the connection is lent to the hand-over while it
// runs.
class ItemHistory {
  public:
    // items: the item record set, whose fields give the columns' titles and texts.
    ItemHistory(db::SqlConnection& connection, const db::ClientDataSet& items);

    // None when the database keeps no journal of changes.
    std::optional<std::vector<ItemHistoryEntry>> of(const std::string& code);

  private:
    db::SqlConnection& connection_;
    const db::ClientDataSet& items_;
};

}  // namespace plusitem::data
