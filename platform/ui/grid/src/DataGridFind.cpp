// The data grid's find line: Ctrl+F, then records found by what the user types, in the record
// set's rows.
#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Field.h"
#include "plusitem/db/RecordFinder.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/FindLine.h"

namespace plusitem::ui {

void DataGrid::setFindFields(QStringList prefixFields, QStringList containsFields) {
    findPrefixFields_ = std::move(prefixFields);
    findContainsFields_ = std::move(containsFields);
}

void DataGrid::setFindLookup(
    QString keyField, std::function<std::vector<std::string>(const std::string&)> keysHolding) {
    findLookupKey_ = std::move(keyField);
    findLookup_ = std::move(keysHolding);
}

namespace {

// A full-width Latin letter, digit or sign (U+FF01..U+FF5E) as its ordinary form, so that the
// text finds both forms.
QString foldedWidth(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) {
            c = QChar(static_cast<char16_t>(c.unicode() - 0xFEE0));
        }
    }
    return out;
}

}  // namespace

void DataGrid::openFind() {
    db::ClientDataSet* ds = dataSet();
    if (ds == nullptr || !ds->active()) {
        return;
    }
    // As any move does: the text in the cell is written and the record posted first; the cell
    // editor closes with the row.
    endRowAsAMoveDoes();
    hideCellEditor();
    findLine_->open();
    layOutParts();
}

void DataGrid::findAgain(bool backward) {
    db::ClientDataSet* ds = dataSet();
    if (ds == nullptr || !ds->active()) {
        return;
    }
    if (findLine_->text().isEmpty()) {
        openFind();  // nothing searched yet
        return;
    }
    endRowAsAMoveDoes();
    find(findLine_->text(),
         static_cast<int>(backward ? FindLine::Ask::Previous : FindLine::Ask::Next));
}

void DataGrid::find(const QString& text, int ask) {
    db::ClientDataSet* ds = dataSet();
    if (ds == nullptr || !ds->active() || ds->state() != db::DataSetState::Browse) {
        return;
    }
    if (text.isEmpty()) {
        findLine_->setNotFound(false);
        statusMessage(QString());
        return;
    }
    const auto fields = [ds](const QStringList& names) {
        std::vector<const db::Field*> out;
        for (const QString& name : names) {
            if (const db::Field* f = ds->findField(name.toStdString())) {
                out.push_back(f);
            }
        }
        return out;
    };
    std::vector<db::RecordFinder::Lookup> lookups;
    if (const db::Field* key = ds->findField(findLookupKey_.toStdString());
        key != nullptr && findLookup_) {
        lookups.push_back({key, findLookup_});
    }
    const db::RecordFinder finder(*ds, fields(findPrefixFields_), fields(findContainsFields_),
                                  std::move(lookups));
    const std::optional<std::string> bytes = Cp950Text::fromUnicode(foldedWidth(text));
    const int current = ds->recordIndex();
    std::optional<db::RecordFinder::Found> found;
    if (bytes) {
        switch (static_cast<FindLine::Ask>(ask)) {
            case FindLine::Ask::Here:
                found = finder.find(*bytes, current, db::RecordFinder::Direction::Forward);
                break;
            case FindLine::Ask::Next:
                found = finder.find(*bytes, current + 1, db::RecordFinder::Direction::Forward);
                break;
            case FindLine::Ask::Previous:
                found = finder.find(*bytes, current - 1, db::RecordFinder::Direction::Backward);
                break;
        }
    }
    if (!found) {
        // A text no record can hold (a character without a code page 950 form) matches nothing.
        findLine_->setNotFound(true);
        statusMessage(QStringLiteral("找不到「%1」").arg(text));
        return;
    }
    findLine_->setNotFound(false);
    moveToRecord(found->record);
    const bool backward = static_cast<FindLine::Ask>(ask) == FindLine::Ask::Previous;
    statusMessage(!found->wrapped ? QString()
                  : backward      ? QStringLiteral("已從尾端開始搜尋")
                                  : QStringLiteral("已從頭開始搜尋"));
}

void DataGrid::statusMessage(const QString& text) {
    if (onStatusMessage_) {
        onStatusMessage_(text);
    }
}

}  // namespace plusitem::ui
