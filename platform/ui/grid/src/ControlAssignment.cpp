/*
 * Splits one assignment line at semicolons and reads its parts by position. A missing part reads
 * as an empty string, so an empty or short line yields kind None with an empty field name.
 */
#include "plusitem/ui/ControlAssignment.h"

#include <QStringList>

namespace plusitem::ui {

ControlAssignment ControlAssignment::parse(const QString& line) {
    const QStringList parts = line.split(QLatin1Char(';'));
    ControlAssignment a;
    a.fieldName = parts.value(0).trimmed();
    const QString kind = parts.value(1).trimmed();
    if (kind.compare(QLatin1String("CustomEdit"), Qt::CaseInsensitive) == 0) {
        a.kind = Kind::CustomEdit;
        a.controlName = parts.value(2).trimmed();
        a.paintInEveryRow =
            parts.value(3).trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    } else if (kind.compare(QLatin1String("CheckBox"), Qt::CaseInsensitive) == 0) {
        a.kind = Kind::CheckBox;
        // Unlike the other parts, the checked and unchecked values keep their surrounding spaces.
        a.checkedValue = parts.value(2);
        a.uncheckedValue = parts.value(3);
    }
    return a;
}

}  // namespace plusitem::ui
