// The data grid's editors: the cell editor and the editor controls placed over the current cell,
// pending text written, and the focus entering and leaving the grid.
#include <QApplication>
#include <QPointer>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/DropDownEdit.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/GridView.h"

namespace plusitem::ui {

// ---- placing the editors --------------------------------------------------------------------

void DataGrid::updateEditors() {
    if (cellEditor_ == nullptr) {
        return;  // still being built
    }
    const int row = model_->activeRow();
    const GridColumn* c = columnAt(column_);
    const bool shown = entered_ && row >= 0 && c != nullptr && active();
    for (int i = 0; i < columnCount(); ++i) {
        DropDownEdit* editor = model_->column(i).editor;
        if (editor == nullptr) {
            continue;
        }
        if (shown && i == column_) {
            editor->setGeometry(cellRect(row, column_));
            if (editor->isHidden()) {
                // Text whose write failed waits for the editor's return; else the field's text.
                if (!editor->isModified()) {
                    editor->loadText();
                }
                editor->show();
            }
            editor->raise();
        } else if (!editor->isHidden()) {
            const QWidget* focus = QApplication::focusWidget();
            if (focus == editor || editor->isAncestorOf(focus)) {
                view_->setFocus(Qt::OtherFocusReason);
            }
            editor->closeUp(false);
            editor->hide();
        }
    }
    if (shown && editorMode_ && c->isTextCell()) {
        const int record = model_->recordOf(row);
        if (record != editorRecord_ || column_ != editorColumn_) {
            loadCellEditor(true);
        } else if (!cellEditor_->isModified()) {
            loadCellEditor(false);
        }
        cellEditor_->setGeometry(cellRect(row, column_));
        cellEditor_->show();
        cellEditor_->raise();
    } else if (!cellEditor_->isHidden()) {
        if (QApplication::focusWidget() == cellEditor_) {
            view_->setFocus(Qt::OtherFocusReason);
        }
        cellEditor_->hide();
        // Text still pending (its write failed) waits for the editor's return to this cell.
        if (!cellEditor_->isModified()) {
            editorRecord_ = -1;
        }
    }
}

void DataGrid::loadCellEditor(bool selectAll) {
    const int row = model_->activeRow();
    const GridColumn* c = columnAt(column_);
    if (row < 0 || c == nullptr) {
        return;
    }
    const db::Field* f = c->field;
    const bool text = f != nullptr && f->dataType() == db::FieldType::String;
    cellEditor_->filter().setByteLimit(text ? f->size() : 0);
    if (f != nullptr && f->dataType() == db::FieldType::Float) {
        cellEditor_->filter().setAccept(
            InsertionFilter::numberCharacters(f->dataSet().formatSettings().decimalSeparator));
    } else {
        cellEditor_->filter().setAccept(nullptr);
    }
    // The editor aligns its text as the column does (a number to the right).
    cellEditor_->setAlignment((c->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    const QString value = model_->cellText(row, column_);
    if (value != cellEditor_->text()) {
        cellEditor_->setText(value);
    }
    cellEditor_->setModified(false);
    if (model_->recordOf(row) != editorRecord_ || column_ != editorColumn_) {
        // Opened on another cell (a move carries the editor along): nothing in it is the user's.
        cellEditor_->setWorkedIn(false);
    }
    editorRecord_ = model_->recordOf(row);
    editorColumn_ = column_;
    if (selectAll) {
        cellEditor_->selectAll();
    }
}

// ---- the cell editor ------------------------------------------------------------------------

bool DataGrid::cellEditorShown() const {
    return !cellEditor_->isHidden();
}

void DataGrid::writePending() {
    if (!cellEditorShown() || !cellEditor_->isModified()) {
        return;
    }
    GridColumn* c = columnAt(editorColumn_);
    if (c == nullptr || c->field == nullptr) {
        return;
    }
    if (!startEdit()) {
        loadCellEditor(false);
        return;
    }
    c->field->setAsString(cellEditor_->textBytes());
    const QString value = Cp950Text::toUnicode(c->field->asString());
    if (value != cellEditor_->text()) {
        cellEditor_->setText(value);
    }
    cellEditor_->setModified(false);
}

void DataGrid::showCellEditor(bool focus) {
    editorMode_ = true;
    updateEditors();
    if (focus && cellEditorShown()) {
        cellEditor_->setFocus(Qt::OtherFocusReason);
    }
}

void DataGrid::hideCellEditor() {
    editorMode_ = false;
    updateEditors();
}

bool DataGrid::canEditModify() {
    const GridColumn* c = columnAt(column_);
    if (c == nullptr || !c->canModify()) {
        return false;
    }
    return startEdit();
}

// ---- the focus ------------------------------------------------------------------------------

void DataGrid::focusChanged(QWidget* old, QWidget* now) {
    // A pop-up list or a message box does not take the focus out of the grid.
    if (now == nullptr || now->window() != window()) {
        return;
    }
    for (int i = 0; i < columnCount(); ++i) {
        DropDownEdit* editor = model_->column(i).editor;
        if (editor != nullptr && old != nullptr && (old == editor || editor->isAncestorOf(old)) &&
            !(now == editor || editor->isAncestorOf(now))) {
            editorLeft(editor);
        }
    }
    if (inside(now) && !entered_) {
        gridEntered();
    } else if (!inside(now) && entered_) {
        gridLeft();
    }
    view_->viewport()->update();
}

void DataGrid::gridEntered() {
    entered_ = true;
    updateEditors();
}

void DataGrid::gridLeft() {
    entered_ = false;
    std::string error;
    try {
        if (insertUntouched()) {
            dataSet()->Cancel();
        } else {
            writePending();
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty()) {
        editorMode_ = false;
    }
    updateEditors();
    if (!error.empty()) {
        showLaterAndFocus(error, editorMode_ ? static_cast<QWidget*>(cellEditor_) : view_);
    }
}

void DataGrid::editorLeft(DropDownEdit* editor) {
    try {
        editor->writeText();
    } catch (const std::exception& e) {
        showLaterAndFocus(e.what(), editor);
    }
}

// The error of a write made while the focus moved is shown once the move is over; then the focus
// returns to where the text was.
void DataGrid::showLaterAndFocus(const std::string& message, QWidget* back) {
    QPointer<QWidget> target = back;
    QPointer<DataGrid> self = this;
    QMetaObject::invokeMethod(
        this,
        [message, target, self] {
            guarded([&] { throw db::Error(message); });
            if (!self) {
                return;
            }
            // The window may get its activation back only later: the grid counts as entered
            // now, so that the editor is there to take the focus.
            self->view_->setFocus(Qt::OtherFocusReason);
            if (!self->entered_) {
                self->gridEntered();
            }
            if (target && target != self->view_ && !target->isHidden()) {
                target->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace plusitem::ui
