#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "plusitem/data/ItemHistory.h"

namespace plusitem::dialog {

// An item's history as the history box shows it: one line per entry (when, what, till, database
// user, the columns that changed), converted to Unicode here, at the widgets.
class ItemHistoryLines {
  public:
    static QStringList columns();
    static QList<QStringList> of(const std::vector<data::ItemHistoryEntry>& history);
    // What an entry's kind is called.
    static QString kindText(char kind);
    // The box's title for an item's code as the grid shows it.
    static QString title(const QString& code);
    // Instead of the lines when the database keeps no journal.
    static QString noJournalText();
};

}  // namespace plusitem::dialog
