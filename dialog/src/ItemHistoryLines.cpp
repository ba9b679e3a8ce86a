/*
 * Turns an item's change history into text for the history box: column headers, a title, a notice
 * for a database without a journal, and one row per entry. Each row gives the time, the action
 * word, the till, the database user and that entry's changes joined by "；". Byte strings from the
 * entry are converted from CP950 to Unicode. A new item lists its values after the change, a
 * deleted one lists its values before, and any other kind shows before → after.
 */
#include "plusitem/dialog/ItemHistoryLines.h"

#include "plusitem/ui/Cp950Text.h"

namespace plusitem::dialog {

namespace {

// Only called for changes that of keeps, so 'I' and 'D' never reach this with an empty value; 'U'
// and 'K' may.
QString changeText(char kind, const data::ItemHistoryEntry::Change& change) {
    const QString label = ui::Cp950Text::toUnicode(change.label) + QStringLiteral("：");
    // A new item has only its values, a deleted one only those it had: the kind says which.
    if (kind == 'I') {
        return label + ui::Cp950Text::toUnicode(change.after);
    }
    if (kind == 'D') {
        return label + ui::Cp950Text::toUnicode(change.before);
    }
    // An empty side gets a placeholder instead of vanishing beside the arrow: before "" and after
    // "5" shows the placeholder → 5.
    const auto shown = [](const std::string& text) {
        return text.empty() ? QStringLiteral("（空白）") : ui::Cp950Text::toUnicode(text);
    };
    return label + shown(change.before) + QStringLiteral(" → ") + shown(change.after);
}

}  // namespace

QStringList ItemHistoryLines::columns() {
    return {QStringLiteral("時間"), QStringLiteral("動作"), QStringLiteral("機台"),
            QStringLiteral("資料庫使用者"), QStringLiteral("變更內容")};
}

QString ItemHistoryLines::kindText(char kind) {
    switch (kind) {
        case 'I':
            return QStringLiteral("新增");
        case 'U':
            return QStringLiteral("修改");
        case 'K':
            return QStringLiteral("變更代碼");
        case 'D':
            return QStringLiteral("刪除");
        default:
            // An unknown kind letter is shown as itself: 'X' gives "X".
            return QString(QLatin1Char(kind));
    }
}

// An entry whose changes are all dropped as empty still gives a row, with an empty last column.
QList<QStringList> ItemHistoryLines::of(const std::vector<data::ItemHistoryEntry>& history) {
    QList<QStringList> lines;
    for (const auto& entry : history) {
        QStringList changes;
        for (const auto& change : entry.changes) {
            // A new item's or a deleted one's empty columns say nothing.
            const bool empty = (entry.kind == 'I' && change.after.empty()) ||
                               (entry.kind == 'D' && change.before.empty());
            if (!empty) {
                changes.append(changeText(entry.kind, change));
            }
        }
        // The fields follow the order of columns().
        lines.append({ui::Cp950Text::toUnicode(entry.changedAt), kindText(entry.kind),
                      ui::Cp950Text::toUnicode(entry.till), ui::Cp950Text::toUnicode(entry.dbUser),
                      changes.join(QStringLiteral("；"))});
    }
    return lines;
}

QString ItemHistoryLines::title(const QString& code) {
    return QStringLiteral("變更紀錄 – %1").arg(code);
}

QString ItemHistoryLines::noJournalText() {
    return QStringLiteral("此資料庫未記錄變更（請執行 live-updates.sql）");
}

}  // namespace plusitem::dialog
