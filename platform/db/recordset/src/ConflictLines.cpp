/*
 * Turns a conflict into one display line per field: the field's display name and its text in the
 * loaded row, the user's row and the database's current row. An empty row or a missing current row
 * gives empty text. A calculated field's text comes from the caller's calculate function, and is
 * empty when none is given.
 */
#include "plusitem/db/ConflictLines.h"

#include "plusitem/db/Field.h"

namespace plusitem::db {

std::vector<ConflictLine> ConflictLines::of(const std::vector<const Field*>& fields,
                                            const Conflict& conflict, const Calculate& calculate) {
    auto text = [&](const Field& field, const std::vector<Value>& row) -> std::string {
        if (row.empty()) {
            return {};
        }
        if (field.calculated()) {
            return calculate ? calculate(field, row) : std::string();
        }
        return textIn(field, row);
    };
    const std::vector<Value> none;
    std::vector<ConflictLine> lines;
    for (const Field* field : fields) {
        lines.push_back(ConflictLine{field->displayName(), text(*field, conflict.loaded),
                                     text(*field, conflict.mine),
                                     text(*field, conflict.current ? *conflict.current : none)});
    }
    return lines;
}

// Empty when the field has no column or the row is too short to reach it.
std::string ConflictLines::textIn(const Field& field, const std::vector<Value>& row) {
    const int column = field.columnIndex();
    return column >= 0 && static_cast<std::size_t>(column) < row.size()
               ? field.textOf(row[static_cast<std::size_t>(column)])
               : std::string();
}

}  // namespace plusitem::db
