/*
 * Reads one column definition from a tab-separated line (field name, width in characters, title,
 * read-only flag, group) and turns widths into pixels with a 4-pixel margin.
 */
#include "plusitem/ui/ColumnDefinition.h"

#include <QFontMetrics>
#include <QStringList>

namespace plusitem::ui {

ColumnDefinition ColumnDefinition::parse(const QString& line) {
    const QStringList parts = line.split(QLatin1Char('\t'));
    ColumnDefinition def;
    def.fieldName = parts.value(0).trimmed();
    // A missing or non-numeric width gives 0.
    def.displayWidth = parts.value(1).trimmed().toInt();
    def.title = parts.value(2);
    // Only "T" or "t" marks read-only, and value() makes missing parts empty.
    def.readOnly = parts.value(3).trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    def.group = parts.value(4);
    return def;
}

int ColumnDefinition::dataWidth(int displayWidth, const QFont& font) {
    // The width is counted in zeros: 10 characters at 7 pixels per '0' give 74.
    return displayWidth * QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) + 4;
}

int ColumnDefinition::titleWidth(const QString& title, const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(title) + 4;
}

}  // namespace plusitem::ui
