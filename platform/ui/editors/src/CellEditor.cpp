/*
 * A borderless line edit that sits hidden in a grid cell until shown, and hands keys between
 * itself and the grid that owns it. Navigation, Esc and the grid's insert, delete and save keys go
 * straight to the grid's handleKey. F2 marks the text as worked in and puts the cursor at its end.
 * Any other character first passes through the grid's keyPress, which may rewrite or swallow it,
 * before normal editing takes it. Whether a change is allowed is also asked of the grid.
 */
#include "plusitem/ui/CellEditor.h"

#include <QKeyEvent>

#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/KeyChar.h"

namespace plusitem::ui {

namespace {

// The keys the cell editor gives to the grid.
bool forGrid(const QKeyEvent* event) {
    // Only these four modifiers count, so a keypad flag never keeps a key from the grid.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                            Qt::AltModifier | Qt::MetaModifier);
    switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab goes to the grid with or without Shift, but not with Alt or Ctrl.
            return !(mods & (Qt::AltModifier | Qt::ControlModifier));
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Escape:
            return true;
        case Qt::Key_Insert:
            return mods == Qt::NoModifier;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Plain Enter stays with the editor; only Ctrl alone with Enter goes to the grid.
            return mods == Qt::ControlModifier;
        case Qt::Key_Delete:
            return (mods & Qt::ControlModifier) != 0;
        default:
            return false;
    }
}

}  // namespace

CellEditor::CellEditor(EditorHost& grid, QWidget* parent) : LimitedLineEdit(parent), grid_(grid) {
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    hide();
}

void CellEditor::keyPressEvent(QKeyEvent* event) {
    guarded([&] {
        if (forGrid(event)) {
            grid_.handleKey(event);
            return;
        }
        if (event->key() == Qt::Key_F2) {
            setWorkedIn(true);
            deselect();
            end(false);
            return;
        }
        const QChar typed = KeyChar::of(event);
        QChar key = typed;
        if (!key.isNull()) {
            grid_.keyPress(key);
            // The grid may change key: a null result means it swallowed the character and nothing
            // is edited.
            if (key.isNull()) {
                return;
            }
        }
        if (key != typed) {
            // A rewritten character is typed through a new event with the same key code and
            // modifiers, so only its text differs.
            QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), QString(key));
            editKey(&changed);
            return;
        }
        editKey(event);
    });
    event->accept();
}

void CellEditor::typeKey(QKeyEvent* event) {
    editKey(event);
}

bool CellEditor::leavesToOwner(const QKeyEvent* event) const {
    return !holdsUserTyping() && grid_.isListKey(event);
}

bool CellEditor::allowChange() {
    return grid_.canEditModify();
}

}  // namespace plusitem::ui
