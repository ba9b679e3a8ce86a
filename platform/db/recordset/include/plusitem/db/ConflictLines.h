#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plusitem/db/Conflict.h"

namespace plusitem::db {

class Field;

// One line of a conflict's table: a field's label and its text in the three versions of the row,
// code page 950. A version the conflict lacks (no loaded row for a new one, none of ours for a
// delete, none in the database for a row that is gone) has the empty text.
struct ConflictLine {
    std::string label;
    std::string loaded;
    std::string mine;
    std::string current;
};

// The lines of a conflict's table for the fields shown, in the order given. A calculated field's
// text comes from calculate, given one version of the row (values in column order).
class ConflictLines {
  public:
    using Calculate = std::function<std::string(const Field& field, const std::vector<Value>& row)>;
    static std::vector<ConflictLine> of(const std::vector<const Field*>& fields,
                                        const Conflict& conflict, const Calculate& calculate = {});
    // A data field's text in one version of the row; empty when the row lacks its column.
    static std::string textIn(const Field& field, const std::vector<Value>& row);
};

}  // namespace plusitem::db
