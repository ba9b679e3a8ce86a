#pragma once

#include <QString>

namespace plusitem::ui {

// Which control edits a grid column, from one assignment line, parts separated by semicolons:
// - "field;CustomEdit;control name;paint flag": an editor control of the form, found by name;
//   with the flag "T" its look would be drawn in every row, with "F" only in the current cell.
// - "field;CheckBox;checked value;unchecked value": a check box.
struct ControlAssignment {
    enum class Kind { None, CustomEdit, CheckBox };

    QString fieldName;
    Kind kind = Kind::None;
    QString controlName;
    bool paintInEveryRow = false;
    QString checkedValue;
    QString uncheckedValue;

    static ControlAssignment parse(const QString& line);
};

}  // namespace plusitem::ui
