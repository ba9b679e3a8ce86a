#pragma once

namespace plusitem::db {

// Why the database refused a write, where a driver can tell from the server's status; the record
// set offers the user a way out of these (ConflictResolver).
enum class Refusal {
    None,          // any other failure
    DuplicateKey,  // a unique index or key already holds the value
    Locked,        // another transaction holds the row: a lock conflict, a deadlock, an update
                   // conflict, or the bounded lock wait ran out
};

}  // namespace plusitem::db
