/*
 * Answers the grid's questions about one column from its field and its column definition: whether
 * Tab stops on it, whether its value may be changed, how its text aligns, and whether a given text
 * counts as checked.
 */
#include "plusitem/ui/GridColumn.h"

#include "plusitem/db/Field.h"

namespace plusitem::ui {

bool GridColumn::isTabStop() const {
    return field != nullptr && !field->readOnly() && !field->calculated() && !definition.readOnly;
}

bool GridColumn::canModify() const {
    return field != nullptr && !definition.readOnly && field->canModify();
}

Qt::Alignment GridColumn::alignment() const {
    if (isCheckBox()) {
        return Qt::AlignCenter;
    }
    if (field != nullptr && field->dataType() == db::FieldType::Float) {
        return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool GridColumn::isChecked(const QString& text) const {
    return text.compare(control.checkedValue, Qt::CaseInsensitive) == 0;
}

}  // namespace plusitem::ui
