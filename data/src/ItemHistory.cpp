/*
 * Builds an item's change history from the PLUS_ITEM_JOURNAL table, following renames back to
 * earlier codes. of() first checks that the table exists and returns none if it does not. Inside
 * the connection's hand-over it queries the entries of each code in the chain and keeps each
 * journal number once. It then turns each row into an entry with one change per listed column,
 * formatting through the items data set's field where one has that name, and sorts newest first.
 */
#include "plusitem/data/ItemHistory.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <set>
#include <utility>

#include "plusitem/db/BusyIndicator.h"
#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Field.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/db/SqlQuery.h"

namespace plusitem::data {

namespace {

// The count is positive only when the journal table exists, which makes of() tell no journal
// (none) apart from no entries (an empty list).
const char* const JournalKeptSql =
    "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'PLUS_ITEM_JOURNAL'";

// The entries of one code below a number, newest first.
const char* const EntriesSql =
    "select JOURNAL_NO, CHANGE_KIND, ITEM_ID_BEFORE, ITEM_ID_AFTER, "
    "substring(cast(CHANGED_AT as varchar(24)) from 1 for 19), DB_USER, TILL, CHANGED_COLUMNS, "
    "ITEM_NAME_BEFORE, ITEM_NAME_AFTER, P_M_BEFORE, P_M_AFTER, ACC_NO_BEFORE, ACC_NO_AFTER, "
    "AUTO_SHOW_BEFORE, AUTO_SHOW_AFTER, U_RATE_BEFORE, U_RATE_AFTER, "
    "ITEM_REMARK_BEFORE, ITEM_REMARK_AFTER, ITEM_GROUP_BEFORE, ITEM_GROUP_AFTER "
    "from PLUS_ITEM_JOURNAL where (ITEM_ID_AFTER = ? or ITEM_ID_BEFORE = ?) and JOURNAL_NO < ? "
    "order by JOURNAL_NO desc";

// Positions in EntriesSql's select list. Column ValueColumns[i] has its before value at FirstValue
// + 2i and its after value next to it, so U_RATE (i = 4) is at 16 and 17.
enum Column {
    Number,
    Kind,
    CodeBefore,
    CodeAfter,
    ChangedAt,
    DbUser,
    Till,
    ChangedColumns,
    FirstValue  // then each journaled column's value before and after, in this order
};

// This must list the columns in the same order as the BEFORE/AFTER pairs in EntriesSql, or
// valueColumnOf points at another column's values.
const char* const ValueColumns[] = {"ITEM_NAME", "P_M",         "ACC_NO",    "AUTO_SHOW",
                                    "U_RATE",    "ITEM_REMARK", "ITEM_GROUP"};

// A column past the row's end, or a non-text value such as null, gives an empty string rather than
// throwing.
std::string textIn(const std::vector<db::Value>& row, std::size_t column) {
    return column < row.size() && row[column].isText() ? row[column].bytes() : std::string();
}

// Where the journal's value columns of a changed column are, or none for the code.
std::optional<std::size_t> valueColumnOf(const std::string& name) {
    // ITEM_ID is not listed, so it gets none here and is filled from the code columns instead.
    for (std::size_t i = 0; i < std::size(ValueColumns); ++i) {
        if (name == ValueColumns[i]) {
            return FirstValue + 2 * i;
        }
    }
    return std::nullopt;
}

}  // namespace

ItemHistory::ItemHistory(db::SqlConnection& connection, const db::ClientDataSet& items)
    : connection_(connection), items_(items) {}

std::optional<std::vector<ItemHistoryEntry>> ItemHistory::of(const std::string& code) {
    const db::BusyScope busy(&connection_.busyIndicator(), false);
    db::SqlQuery kept("SQL_PlusItemJournalKept", &connection_);
    kept.setCommandText(JournalKeptSql);
    db::SqlQuery entries("SQL_PlusItemHistory", &connection_);
    entries.setCommandText(EntriesSql);
    entries.setKeepPrepared(true);  // once per code of the chain
    using Rows = std::vector<std::vector<db::Value>>;
    const std::optional<Rows> rows = connection_.handOver([&]() -> std::optional<Rows> {
        kept.open();
        std::vector<db::Value> row;
        const bool found =
            kept.fetch(row) && !row.empty() && row[0].isInteger() && row[0].integerValue().raw > 0;
        kept.close();
        if (!found) {
            return std::nullopt;
        }
        // Each code with the number its entries stay below: the item's own code with none, each
        // earlier code up to the change of code that left it. The bounds only go down, so a code
        // that came back (A to B, then B to A) ends the chain.
        Rows all;
        std::set<std::int64_t> seen;
        std::vector<std::pair<std::string, std::int64_t>> codes{
            {code, std::numeric_limits<std::int64_t>::max()}};
        while (!codes.empty()) {
            // Copied out before pop_back, which would otherwise leave a reference to a removed
            // element.
            const auto [name, below] = codes.back();
            codes.pop_back();
            // The prepared statement is closed before its parameters are replaced for the next
            // code.
            entries.close();
            entries.setParams(
                {db::Value::text(name), db::Value::text(name), db::Value::integer(below)});
            entries.open();
            while (entries.fetch(row)) {
                // Skipping rows without an integer number here is what lets the conversion below
                // read row[Number] unchecked.
                if (row.size() <= ChangedColumns || !row[Number].isInteger()) {
                    continue;
                }
                const std::int64_t number = row[Number].integerValue().raw;
                // A rename (kind K) to this code queues the old code, bounded by this entry's
                // number. Example: the item is now B and entry 40 renamed A to B, so A is read
                // with JOURNAL_NO < 40.
                if (textIn(row, Kind) == "K" && textIn(row, CodeAfter) == name &&
                    row[CodeBefore].isText()) {
                    codes.emplace_back(row[CodeBefore].bytes(), number);
                }
                // An entry reached through two codes of the chain is added only once.
                if (seen.insert(number).second) {
                    all.push_back(row);
                }
            }
            entries.close();
        }
        return all;
    });
    if (!rows) {
        return std::nullopt;
    }

    std::vector<ItemHistoryEntry> history;
    for (const auto& row : *rows) {
        ItemHistoryEntry entry;
        entry.number = row[Number].integerValue().raw;
        const std::string kind = textIn(row, Kind);
        // An entry with an empty kind gets '?'.
        entry.kind = kind.empty() ? '?' : kind[0];
        entry.codeBefore = textIn(row, CodeBefore);
        entry.codeAfter = textIn(row, CodeAfter);
        entry.changedAt = textIn(row, ChangedAt);
        entry.dbUser = textIn(row, DbUser);
        entry.till = textIn(row, Till);
        const std::string columns = textIn(row, ChangedColumns);
        // The comma list is split in place. "P_M,U_RATE" gives two names, and a doubled comma
        // gives a change with an empty name.
        std::size_t from = 0;
        while (from < columns.size()) {
            std::size_t end = columns.find(',', from);
            if (end == std::string::npos) {
                end = columns.size();
            }
            const std::string name = columns.substr(from, end - from);
            from = end + 1;
            const db::Field* field = items_.findField(name);
            // The label is the field's display name when the data set has that column, and
            // otherwise the raw column name.
            ItemHistoryEntry::Change change{field != nullptr ? field->displayName() : name, {}, {}};
            const auto text = [&](std::size_t column) {
                if (column >= row.size()) {
                    return std::string();
                }
                return field != nullptr ? field->textOf(row[column]) : textIn(row, column);
            };
            // The code's own change comes from the entry's code columns, not from a value pair.
            if (name == "ITEM_ID") {
                change.before = entry.codeBefore;
                change.after = entry.codeAfter;
            } else if (const auto at = valueColumnOf(name)) {
                change.before = text(*at);
                change.after = text(*at + 1);
            }
            entry.changes.push_back(std::move(change));
        }
        history.push_back(std::move(entry));
    }
    // The chain's entries come code by code: newest first over all of them.
    std::stable_sort(
        history.begin(), history.end(),
        [](const ItemHistoryEntry& a, const ItemHistoryEntry& b) { return a.number > b.number; });
    return history;
}

}  // namespace plusitem::data
