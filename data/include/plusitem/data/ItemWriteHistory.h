#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "plusitem/db/ChangeLog.h"
#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Field.h"
#include "plusitem/db/PackedRow.h"

namespace plusitem::data {

// The item writes the dialog made, for its life: the last one taken back with a write of its own,
// and the last one taken back done again. A deleted row comes back with every column as it was
// (those no field names too); a changed row gets back the values of the columns the write
// changed. The record set reports each write; a new write by the user ends what could be done
// again. Rows are found by their ITEM_ID, so a Refresh in between does no harm.
//
// A step is tied to its own write by its serial and the row its change names, never by where it
// stands in a list: a write reported while a step's change is pending is a step of its own, and
// the step, once its change is written, is the one that moves. Undo and redo put a step's change
// only into a change log that holds nothing else, so that it never goes out in one pass with a
// change of the user's (to be taken for it), nor replaces one.
//
// Everything here, like the record set it follows, belongs to the record set's thread.
class ItemWriteHistory {
  public:
    // What a step did: the kind of the write as the user first made it, and the item's ID (code
    // page 950 bytes).
    struct Step {
        db::ChangeKind kind = db::ChangeKind::Modify;
        std::string itemId;
        // False when the item to change is no longer among the rows: nothing was written, and
        // the step is let go.
        bool found = true;
        // True when other changes wait in the record set's change log (a post refused and kept,
        // or broken off): nothing was written and the step stays where it was; those are saved
        // or given up first.
        bool refused = false;
    };

    ItemWriteHistory(db::ClientDataSet& items, const db::Field& itemId);

    // Each write of the record set, as it reports them.
    void written(const db::Change& change);

    // The last write taken back, or the last one taken back done again; none when there is
    // nothing to take back or to do again. In browse. Written at once: the write checks the row
    // against the values the history holds (ours as written, for a take-back), so a row another
    // till changed since comes to the conflict box. A failure (an error, or going back from the
    // box) leaves the change pending as a post's would, and the step where it was; it counts as
    // done once the pending change is written (written first by the next undo or redo, or along
    // with the next post). While the change log holds any other change, nothing is written and
    // the step comes back refused.
    std::optional<Step> undo();
    std::optional<Step> redo();

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }

  private:
    struct Write {
        std::uint64_t serial = 0;  // names the step while its change is pending
        db::ChangeKind kind = db::ChangeKind::Modify;
        db::PackedRow before;  // the row before the user's write (modify)
        db::PackedRow after;   // the row as the user's write left it (modify)
        // The row as our last write of it left it in the database (a deleted row: as it was
        // deleted): what the next step's write checks against, or inserts again.
        db::PackedRow now;
    };
    // A step's write pending in the record set's change log.
    struct Pending {
        std::uint32_t rowId = 0;   // the row its change names in the log
        std::uint64_t serial = 0;  // the step's
        bool back = false;         // a take-back
    };
    // The change that takes a step back, or does it again.
    struct Replay {
        db::ChangeKind kind = db::ChangeKind::Modify;
        db::PackedRow expected;  // what the write checks the row against (modify, delete)
        db::PackedRow values;    // what it writes (insert, modify)
    };

    std::optional<Step> replay(bool back);
    Replay replayOf(const Write& w, bool back) const;
    Step stepOf(const Write& w, const Replay& r) const;
    void finish(const db::Change* written);
    void writePending();
    bool othersPending() const;  // a change in the log that is not the pending step's
    bool isPending(const Write& w) const;
    std::string idIn(const db::PackedRow& row) const;
    int rowOf(const std::string& id) const;     // -1: not among the rows
    int placeFor(const std::string& id) const;  // where a row with this ID goes in

    db::ClientDataSet& items_;
    const db::Field& itemId_;
    std::vector<Write> done_;
    std::vector<Write> undone_;
    std::optional<Pending> pending_;
    // The rows whose ITEM_ID the user set (a new item, a changed code): they stand where the user
    // put them, out of the load's ITEM_ID order, until a refresh loads the rows again.
    std::unordered_set<std::uint32_t> placedByUser_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace plusitem::data
