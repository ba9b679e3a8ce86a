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

void DataGrid::openFind() {
    db::ClientDataSet* ds = dataSet();
    if (ds == nullptr || !ds->active()) {
        return;
    }
    // As any move does: the text in the cell is written and the record posted first.
    writePending();
    if (ds->state() == db::DataSetState::Insert && insertUntouched()) {
        ds->Cancel();
    } else if (ds->state() == db::DataSetState::Edit || ds->state() == db::DataSetState::Insert) {
        ds->Post();
    }
    findLine_->open();
    layOutParts();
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
    const db::RecordFinder finder(*ds, fields(findPrefixFields_), fields(findContainsFields_));
    const std::optional<std::string> bytes = Cp950Text::fromUnicode(text);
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
    statusMessage(found->wrapped ? QStringLiteral("已從頭開始搜尋") : QString());
}

void DataGrid::statusMessage(const QString& text) {
    if (onStatusMessage_) {
        onStatusMessage_(text);
    }
}

}  // namespace plusitem::ui
