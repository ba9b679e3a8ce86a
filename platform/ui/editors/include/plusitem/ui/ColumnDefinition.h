#pragma once

#include <QString>

class QFont;

namespace plusitem::ui {

// One column of a data grid or of a drop-down list, as its definition line gives it: field name,
// display width in characters, title, read-only mark ("T" read-only; "F" or empty not) and group
// name, separated by TAB characters. Missing trailing parts are empty.
struct ColumnDefinition {
    QString fieldName;
    int displayWidth = 0;
    QString title;
    bool readOnly = false;
    QString group;

    static ColumnDefinition parse(const QString& line);

    // Pixels for a display width: that many times the width of "0" in font, plus 4.
    static int dataWidth(int displayWidth, const QFont& font);
    // Pixels a title needs: its width in font, plus 4.
    static int titleWidth(const QString& title, const QFont& font);
};

}  // namespace plusitem::ui
