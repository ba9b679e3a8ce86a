#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plusitem/db/ChangeLog.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

// Why a pending change was refused, in the terms the user is told.
enum class ConflictReason {
    Changed,    // the row was changed by another user since it was loaded
    Deleted,    // the row is gone
    Duplicate,  // the key we write is held by another row
    Locked,     // another user holds the row with an uncommitted change
};

enum class ConflictAnswer {
    KeepMine,      // write ours onto the row as the database holds it now
    TakeDatabase,  // drop ours; the row becomes the database's
    GoBack,        // keep ours pending and stop
};

// A refused change the user can resolve: the row in its three versions, one value per column of
// the record set (ClientDataSet::columns()).
struct Conflict {
    ConflictReason reason = ConflictReason::Changed;
    ChangeKind kind = ChangeKind::Modify;  // what we asked for
    std::string message;                   // the refused write's message, as reported
    std::vector<Value> loaded;             // as loaded or last written; empty for a new row
    std::vector<Value> mine;               // ours; empty for a delete
    // As the database holds it now: for a new row, the row holding its key; none when there
    // is no such row (gone).
    std::optional<std::vector<Value>> current;

    // "Keep mine" cannot win over another row's key.
    bool canKeepMine() const { return reason != ConflictReason::Duplicate; }
};

// Asked by the record set once for each refused change it can resolve, in change-log order, with
// the cursor on the change's row. The dialog asks the user; tests answer from a script.
class ConflictResolver {
  public:
    virtual ~ConflictResolver() = default;
    virtual ConflictAnswer resolve(const Conflict& conflict) = 0;
};

}  // namespace plusitem::db
