// The data grid's mouse, scroll bar and moves, and the actions its keys start.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/DropDownEdit.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/GridQuestions.h"
#include "plusitem/ui/GridView.h"

namespace plusitem::ui {

// ---- mouse and scroll bar -------------------------------------------------------------------

void DataGrid::viewMouse(QMouseEvent* event, bool doubleClick) {
    // The event is accepted for every button, so it does not go on to a parent widget; only the
    // left button does anything here.
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    guarded([&] {
        const QModelIndex index = view_->indexAt(event->position().toPoint());
        if (!index.isValid() || !active()) {
            return;
        }
        const GridColumn* c = columnAt(index.column());
        // A click on the cell that is already current edits it in place of moving. A double click
        // toggles a check box, any click on a text cell opens the cell editor, and a single click
        // on a check box does nothing.
        if (index.row() == model_->activeRow() && index.column() == column_) {
            if (doubleClick && c->isCheckBox()) {
                toggleCheckBox();
            } else if (c->isTextCell()) {
                showCellEditor(true);
            }
            return;
        }
        // A pending cell edit is written before the record or column changes.
        writePending();
        // The view row is turned into a record through the model's window. moveToRecord runs only
        // when that record differs from the current one, so a click in another column of the
        // current row only changes column_.
        const int record = model_->recordOf(index.row());
        if (record != dataSet()->recordIndex()) {
            moveToRecord(record);
        }
        column_ = index.column();
        syncView();
    });
}

void DataGrid::viewWheel(QWheelEvent* event) {
    event->accept();
    guarded([&] {
        // angleDelta is in eighths of a degree, 120 per usual wheel notch: a delta of 240 gives 2
        // steps, and a delta under 120 gives 0 and is dropped. Turning the wheel up gives a
        // positive delta, which moves toward earlier records, hence the negation.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0 && active()) {
            moveRecords(-steps);
        }
    });
}

void DataGrid::recordBarAction(int action) {
    guarded([&] {
        if (!active()) {
            return;
        }
        // Steps and pages move from the current record, a page being visibleRowCount records. A
        // drag moves by the slider's distance from the current record: slider 40 on record 35
        // moves by 5.
        switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                moveRecords(1);
                break;
            case QAbstractSlider::SliderSingleStepSub:
                moveRecords(-1);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                moveRecords(visibleRowCount());
                break;
            case QAbstractSlider::SliderPageStepSub:
                moveRecords(-visibleRowCount());
                break;
            case QAbstractSlider::SliderToMinimum:
                dataSet()->First();
                break;
            case QAbstractSlider::SliderToMaximum:
                dataSet()->Last();
                break;
            case QAbstractSlider::SliderMove:
                moveRecords(recordBar_->sliderPosition() - dataSet()->recordIndex());
                break;
            default:
                break;
        }
    });
    // The bar shows where the cursor is, whatever the action did.
    const db::ClientDataSet* ds = dataSet();
    // This runs after the guarded block, so it also runs when that block returned early on an
    // inactive grid. A negative record index is shown at 0.
    recordBar_->setSliderPosition(ds != nullptr ? std::max(0, ds->recordIndex()) : 0);
}

// ---- moves ----------------------------------------------------------------------------------

bool DataGrid::insertUntouched() const {
    // An insert is untouched when neither the data set nor a shown cell editor holds a change. The
    // moves below cancel such a record or stay on it rather than leave an empty record behind.
    const db::ClientDataSet* ds = dataSet();
    return ds != nullptr && ds->state() == db::DataSetState::Insert && !ds->modified() &&
           !(cellEditorShown() && cellEditor_->isModified());
}

bool DataGrid::atLastRecord() const {
    const db::ClientDataSet* ds = dataSet();
    // True on the final record, for example index 9 of 10 records.
    return ds->recordIndex() == ds->recordCount() - 1;
}

void DataGrid::tab(bool forward) {
    writePending();
    const int count = columnCount();
    if (count == 0) {
        return;
    }
    // The search steps through visual positions, and logicalAt maps each one back to a column
    // number.
    const int original = visualOf(column_);
    int visual = original;
    // The bound of 2*count+1 steps ends the search even when no column is a tab stop. Wrapping
    // past either end moves the row: with 3 columns, going forward from visual 2 lands on visual 0
    // of the next row.
    for (int guard = 0; guard <= 2 * count + 1; ++guard) {
        visual += forward ? 1 : -1;
        if (visual >= count) {
            nextRow();
            visual = 0;
        } else if (visual < 0) {
            priorRow();
            visual = count - 1;
        }
        // Coming back to the starting column ends the search there, on whatever row the wrapping
        // reached.
        if (visual == original) {
            syncView();
            return;
        }
        const GridColumn* c = columnAt(logicalAt(visual));
        if (c != nullptr && c->isTabStop()) {
            column_ = logicalAt(visual);
            syncView();
            return;
        }
    }
}

// Past the last column or record: the next record, appending past the last one; an untouched
// new record is cancelled instead, or stays when it is the last.
void DataGrid::nextRow() {
    db::ClientDataSet* ds = dataSet();
    if (insertUntouched()) {
        if (!atLastRecord()) {
            ds->Cancel();
        }
        return;
    }
    ds->Next();
    // Only when Next runs off the end, and only if the set can be modified, is a new record
    // appended. An untouched insert on the last record returned above, so repeated moves never
    // append a second empty record.
    if (ds->eof() && ds->canModify()) {
        ds->Append();
    }
}

void DataGrid::priorRow() {
    db::ClientDataSet* ds = dataSet();
    // An untouched insert at the end is cancelled in place of a step back.
    if (insertUntouched() && atLastRecord()) {
        ds->Cancel();
    } else {
        ds->Prior();
    }
}

void DataGrid::down() {
    nextRow();
}

void DataGrid::up() {
    priorRow();
}

void DataGrid::moveRecords(int distance) {
    if (distance != 0) {
        dataSet()->moveBy(distance);
    }
}

void DataGrid::moveToRecord(int recordIndex) {
    db::ClientDataSet* ds = dataSet();
    // Cancelling removes one record, so a target after it shifts down by one: with the insert at 3
    // and a click on record 5, the target becomes 4.
    if (insertUntouched() && recordIndex != ds->recordIndex()) {
        // The untouched new record goes; the records after it move up by one.
        const bool after = recordIndex > ds->recordIndex();
        ds->Cancel();
        if (after) {
            --recordIndex;
        }
    }
    // The distance is taken from the index after any Cancel, since Cancel may move the cursor.
    ds->moveBy(recordIndex - ds->recordIndex());
}

void DataGrid::moveColumn(int column) {
    // An unchanged or out-of-range column is ignored without writing pending edits.
    if (column == column_ || column < 0 || column >= columnCount()) {
        return;
    }
    writePending();
    column_ = column;
    syncView();
}

void DataGrid::insertRecord() {
    if (dataSet()->canModify()) {
        dataSet()->Insert();
    }
}

void DataGrid::deleteRecord() {
    db::ClientDataSet* ds = dataSet();
    // The confirmation is asked only when a delete is possible and the set holds records.
    if (!ds->canModify() || ds->isEmpty() || !GridQuestions::confirmDelete(window())) {
        return;
    }
    ds->Delete();
}

void DataGrid::saveChanges() {
    db::ClientDataSet* ds = dataSet();
    if (!ds->canModify()) {
        return;
    }
    writePending();
    // An open edit or insert is posted; otherwise any stored changes are applied. Each call does
    // only one of these.
    if (ds->state() == db::DataSetState::Edit || ds->state() == db::DataSetState::Insert) {
        ds->Post();
    } else if (ds->changeCount() > 0) {
        ds->ApplyUpdates(0);
    }
}

void DataGrid::escape() {
    // With a changed cell editor, Esc only reverts and hides the editor and leaves the row in its
    // state; a second Esc then cancels the row.
    if (cellEditorShown() && cellEditor_->isModified()) {
        loadCellEditor(true);  // the field's value again
        hideCellEditor();
        return;
    }
    hideCellEditor();
    db::ClientDataSet* ds = dataSet();
    if (ds->state() != db::DataSetState::Edit && ds->state() != db::DataSetState::Insert) {
        return;
    }
    // An unchanged row is cancelled without a question.
    if (ds->modified() && !GridQuestions::confirmDiscard(window())) {
        return;
    }
    ds->Cancel();
}

void DataGrid::undoKey(bool redo) {
    db::ClientDataSet* ds = dataSet();
    if (ds == nullptr || !ds->active() || !onUndo_) {
        return;
    }
    // A row being edited ends first as Esc ends it: a cell's change, then the row (with the
    // question when it holds changes). Kept by the user, nothing is taken back.
    if (cellEditorShown() && cellEditor_->isModified()) {
        escape();
    }
    if (ds->state() != db::DataSetState::Browse) {
        escape();
    }
    // If the discard was declined the row is still being edited, and onUndo_ runs only from
    // Browse.
    if (ds->state() != db::DataSetState::Browse) {
        return;
    }
    onUndo_(redo);
}

void DataGrid::f2() {
    const GridColumn* c = columnAt(column_);
    if (c == nullptr) {
        return;
    }
    // A text cell opens the grid's cell editor; any other column with its own editor is entered
    // through enterEditor.
    if (c->isTextCell()) {
        showCellEditor(true);
    } else if (c->hasEditor()) {
        enterEditor(c->editor);
    }
}

void DataGrid::altDown() {
    const GridColumn* c = columnAt(column_);
    // The list drops down only when entering the editor succeeded.
    if (c != nullptr && c->hasEditor() && enterEditor(c->editor)) {
        c->editor->dropDown();
    }
}

void DataGrid::deleteInCell() {
    const GridColumn* c = columnAt(column_);
    if (c == nullptr || !c->isTextCell()) {
        return;
    }
    showCellEditor(true);
    // showCellEditor may leave the editor hidden, so the key is sent only when it is shown.
    if (cellEditorShown()) {
        // A made-up Delete key press is passed to the editor, so it deletes as though the key had
        // been typed there.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        cellEditor_->typeKey(&del);
    }
}

void DataGrid::toggleCheckBox() {
    const GridColumn* c = columnAt(column_);
    if (c == nullptr || !c->isCheckBox() || !c->canModify() || !startEdit()) {
        return;
    }
    const QString shown = Cp950Text::toUnicode(c->field->asString());
    // Any text other than checkedValue, in any letter case, counts as unchecked and flips to
    // checked.
    const QString next = c->isChecked(shown) ? c->control.uncheckedValue : c->control.checkedValue;
    // When the new value cannot be encoded back, an empty string is stored.
    c->field->setAsString(Cp950Text::fromUnicode(next).value_or(std::string()));
}

void DataGrid::toggleCellEditor() {
    const GridColumn* c = columnAt(column_);
    if (c == nullptr || !c->isTextCell()) {
        return;
    }
    if (cellEditorShown()) {
        hideCellEditor();
    } else {
        showCellEditor(true);
    }
}

}  // namespace plusitem::ui
