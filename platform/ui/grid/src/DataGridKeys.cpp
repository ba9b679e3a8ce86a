// The data grid's keys: what a key does, typing into a cell and the input method.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/DropDownEdit.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/GridQuestions.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/KeyChar.h"

namespace plusitem::ui {

namespace {

Qt::KeyboardModifiers modifiersOf(const QKeyEvent* event) {
    return event->modifiers() &
           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

}  // namespace

// ---- the list's keys --------------------------------------------------------------------------

void DataGrid::addListKeys() {
    const auto add = [this](QKeyCombination keys, std::function<void()> act) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        // The whole window: a button or an editor holding nothing of the user's has the focus as
        // often as the grid.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [act] { guarded(act); });
        listKeys_.push_back(shortcut);
        return shortcut;
    };
    add(Qt::CTRL | Qt::Key_F, [this] { openFind(); });
    // F3 held walks through the matches, as it does in the find line; the others act once.
    add(QKeyCombination(Qt::Key_F3), [this] { findAgain(false); })->setAutoRepeat(true);
    add(Qt::SHIFT | Qt::Key_F3, [this] { findAgain(true); })->setAutoRepeat(true);
    add(Qt::CTRL | Qt::Key_C, [this] { copyKey(false); });
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_C, [this] { copyKey(true); });
    undoKeys_[0] = add(Qt::CTRL | Qt::Key_Z, [this] { undoKey(false); });
    undoKeys_[1] = add(Qt::CTRL | Qt::Key_Y, [this] { undoKey(true); });
    undoKeys_[2] = add(Qt::CTRL | Qt::SHIFT | Qt::Key_Z, [this] { undoKey(true); });
    for (QShortcut* undo : undoKeys_) {
        undo->setEnabled(false);  // the grid's only with a handler
    }
    historyKey_ = add(Qt::CTRL | Qt::Key_H, [this] { historyKey(); });
    historyKey_->setEnabled(false);
}

void DataGrid::setOnUndo(std::function<void(bool redo)> handler) {
    onUndo_ = std::move(handler);
    for (QShortcut* undo : undoKeys_) {
        undo->setEnabled(static_cast<bool>(onUndo_));
    }
}

void DataGrid::setOnHistory(std::function<void()> handler) {
    onHistory_ = std::move(handler);
    historyKey_->setEnabled(static_cast<bool>(onHistory_));
}

void DataGrid::historyKey() {
    db::ClientDataSet* ds = dataSet();
    if (ds == nullptr || !ds->active() || !onHistory_) {
        return;
    }
    // The history is the database's: the row being edited is posted first, as a move posts it,
    // so that its last change is in it.
    endRowAsAMoveDoes();
    if (ds->state() == db::DataSetState::Browse) {
        onHistory_();
    }
}

bool DataGrid::isListKey(const QKeyEvent* event) const {
    const QKeySequence pressed(QKeyCombination(modifiersOf(event), Qt::Key(event->key())));
    for (const QShortcut* shortcut : listKeys_) {
        if (shortcut->isEnabled() && shortcut->key() == pressed) {
            return true;
        }
    }
    return false;
}

void DataGrid::copyKey(bool everyRecord) {
    db::ClientDataSet* ds = dataSet();
    if (ds == nullptr || !ds->active()) {
        return;
    }
    // Every row is copied as the database will hold it: the row being edited is posted first. A
    // single row is copied only as it is stored, so not while it is being edited.
    if (everyRecord) {
        endRowAsAMoveDoes();
    }
    if (ds->state() == db::DataSetState::Browse) {
        copyToClipboard(everyRecord);
    }
}

void DataGrid::endRowAsAMoveDoes() {
    db::ClientDataSet* ds = dataSet();
    writePending();
    if (ds->state() == db::DataSetState::Insert && insertUntouched()) {
        ds->Cancel();
    } else if (ds->state() == db::DataSetState::Edit || ds->state() == db::DataSetState::Insert) {
        ds->Post();
    }
}

void DataGrid::viewKey(QKeyEvent* event) {
    guarded([&] { handleKey(event); });
    event->accept();
}

void DataGrid::handleKey(QKeyEvent* event) {
    const bool handled = keyDown(event);
    const QChar typed = KeyChar::of(event);
    // Ctrl+Enter saved: it is no Enter confirming a cell.
    if (typed.isNull() || (handled && typed == QLatin1Char('\r'))) {
        return;
    }
    if (!handled && KeyChar::isTyping(typed)) {
        const GridColumn* c = columnAt(column_);
        if (c != nullptr && c->hasEditor()) {
            // The editor gets the key and gives its character to the key-press handling.
            if (enterEditor(c->editor)) {
                QApplication::sendEvent(c->editor, event);
            }
            return;
        }
    }
    QChar key = typed;
    keyPress(key);
    if (handled || key.isNull() || !KeyChar::isTyping(key)) {
        return;
    }
    if (key != typed) {
        QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), QString(key));
        typeInGrid(&changed);
    } else {
        typeInGrid(event);
    }
}

bool DataGrid::keyDown(QKeyEvent* event) {
    if (!active()) {
        return false;
    }
    const auto mods = modifiersOf(event);
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const db::ClientDataSet* ds = dataSet();
    const int activeRow = std::max(0, model_->activeRow());
    switch (event->key()) {
        case Qt::Key_Tab:
            if (ctrl || alt) {
                return false;
            }
            tab(!shift);
            return true;
        case Qt::Key_Backtab:
            if (ctrl || alt) {
                return false;
            }
            tab(false);
            return true;
        case Qt::Key_Down:
            if (alt) {
                altDown();
            } else if (ctrl) {
                moveRecords(ds->windowCount() - 1 - activeRow);
            } else {
                down();
            }
            return true;
        case Qt::Key_Up:
            if (alt) {
                return false;
            }
            if (ctrl) {
                moveRecords(-activeRow);
            } else {
                up();
            }
            return true;
        case Qt::Key_PageDown:
            moveRecords(ctrl ? ds->windowCount() - 1 - activeRow : visibleRowCount());
            return true;
        case Qt::Key_PageUp:
            moveRecords(ctrl ? -activeRow : -visibleRowCount());
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            if (alt) {
                return false;
            }
            const int last = columnCount() - 1;
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            const int visual =
                ctrl ? (step < 0 ? 0 : last) : std::clamp(visualOf(column_) + step, 0, last);
            moveColumn(logicalAt(visual));
            return true;
        }
        case Qt::Key_Home:
        case Qt::Key_End: {
            const bool home = event->key() == Qt::Key_Home;
            if (ctrl) {
                home ? dataSet()->First() : dataSet()->Last();
            } else {
                moveColumn(logicalAt(home ? 0 : columnCount() - 1));
            }
            return true;
        }
        case Qt::Key_Insert:
            if (mods != Qt::NoModifier) {
                return false;
            }
            insertRecord();
            return true;
        case Qt::Key_Delete:
            if (ctrl) {
                deleteRecord();
                return true;
            }
            if (mods != Qt::NoModifier) {
                return false;
            }
            deleteInCell();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods != Qt::ControlModifier) {
                return false;
            }
            saveChanges();
            return true;
        case Qt::Key_Escape:
            escape();
            return true;
        case Qt::Key_F2:
            f2();
            return true;
        case Qt::Key_Space: {
            const GridColumn* c = columnAt(column_);
            if (ctrl || alt || c == nullptr || !c->isCheckBox()) {
                return false;
            }
            toggleCheckBox();
            return true;
        }
        default:
            return false;
    }
}

void DataGrid::keyPress(QChar& key) {
    if (retypeRecord_ >= 0) {
        replaceOnFirstKey(key);
    }
    const bool enter = key == QLatin1Char('\r');
    if (enter) {
        writePending();
    }
    if (onKeyPress_) {
        onKeyPress_(key);
    }
    if (enter && key == QLatin1Char('\r')) {
        toggleCellEditor();
        key = QChar();
    }
}

// The first character typed on the cell the focus was put on replaces its text, unless the user
// has placed the cursor in it since (the focus coming back may have dropped the selection and left
// the cursor at the end, where typing would add to the refused text).
void DataGrid::replaceOnFirstKey(const QChar& key) {
    const bool here = model_->activeRow() >= 0 &&
                      model_->recordOf(model_->activeRow()) == retypeRecord_ &&
                      column_ == retypeColumn_;
    if (!KeyChar::isTyping(key)) {
        if (!here) {
            retypeRecord_ = -1;
        }
        return;
    }
    retypeRecord_ = -1;
    if (!here) {
        return;
    }
    if (!cellEditorShown()) {
        editorRecord_ = -1;  // the editor opens with the whole text selected
        return;
    }
    const bool untouched = editorColumn_ == column_ && !cellEditor_->isModified() &&
                           !cellEditor_->hasSelectedText() &&
                           cellEditor_->cursorPosition() == cellEditor_->text().size();
    if (untouched) {
        cellEditor_->selectAll();
    }
}

void DataGrid::handOver(DropDownEdit* editor, QKeyEvent* event) {
    returnFocus(editor);
    handleKey(event);
}

void DataGrid::returnFocus(DropDownEdit* editor) {
    editor->writeText();
    view_->setFocus(Qt::OtherFocusReason);
}

void DataGrid::typeInGrid(QKeyEvent* event) {
    const GridColumn* c = columnAt(column_);
    if (c == nullptr || !c->isTextCell()) {
        return;  // a check box ignores typing
    }
    // On an empty record set the first typed key starts an insert.
    if (model_->activeRow() < 0 && !canEditModify()) {
        return;
    }
    showCellEditor(true);
    if (cellEditorShown()) {
        cellEditor_->typeKey(event);
    }
}

void DataGrid::viewInputMethod(QInputMethodEvent* event) {
    guarded([&] {
        const GridColumn* c = columnAt(column_);
        const bool composing = !event->preeditString().isEmpty();
        if ((event->commitString().isEmpty() && !composing) || c == nullptr || c->isCheckBox() ||
            !active()) {
            return;
        }
        if (c->hasEditor()) {
            if (enterEditor(c->editor)) {
                QApplication::sendEvent(c->editor, event);
            }
            return;
        }
        // A pre-edit starts the record's edit as the typed key would that it stands for.
        if (composing ? !canEditModify() : (model_->activeRow() < 0 && !canEditModify())) {
            return;
        }
        // A pre-edit or a commit opens the cell editor as a typed key does.
        showCellEditor(true);
        if (cellEditorShown()) {
            cellEditor_->selectAll();
            QApplication::sendEvent(cellEditor_, event);
        }
    });
    event->accept();
}

bool DataGrid::enterEditor(DropDownEdit* editor) {
    if (model_->activeRow() < 0) {
        startEdit();  // an empty record set: the editor needs a record
    }
    if (editor->isHidden()) {
        return false;
    }
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
    return true;
}

}  // namespace plusitem::ui
