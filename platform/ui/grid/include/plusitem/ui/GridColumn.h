#pragma once

#include <QString>
#include <Qt>

#include "plusitem/ui/ColumnDefinition.h"
#include "plusitem/ui/ControlAssignment.h"

namespace plusitem::db {
class Field;
}

namespace plusitem::ui {

class DropDownEdit;

// One column of the data grid: its definition, the control that edits it, and the field and
// editor control found for them.
struct GridColumn {
    ColumnDefinition definition;
    ControlAssignment control;
    db::Field* field = nullptr;
    DropDownEdit* editor = nullptr;  // a CustomEdit column's control, once found

    bool isCheckBox() const { return control.kind == ControlAssignment::Kind::CheckBox; }
    bool hasEditor() const { return editor != nullptr; }
    // Edited in the grid's own cell editor.
    bool isTextCell() const { return !isCheckBox() && !hasEditor(); }
    // Tab and Enter stop here: the field is neither read-only nor calculated, and the column
    // carries no read-only mark.
    bool isTabStop() const;
    // The grid's cell editor may change the field.
    bool canModify() const;
    // Numbers to the right, check boxes centred, text to the left.
    Qt::Alignment alignment() const;
    // Whether a check box shows its checked state for the field's text (ignoring case).
    bool isChecked(const QString& text) const;
};

}  // namespace plusitem::ui
