/*
 * A line edit in which every change passes one gate. Typed, pasted and input-method text is
 * trimmed by the insertion filter, and any change first calls allowChange, which the derived boxes
 * use to start the record's edit or to ask the grid. It tracks whether the user has worked in the
 * box and lets derived types give shortcut keys back to their owner through leavesToOwner. It
 * keeps its own undo, redo and copy keys against window shortcuts. The context menu's editing
 * actions are rewired through the same checks, and with drops turned off no text arrives
 * unchecked.
 */
#include "plusitem/ui/LimitedLineEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <memory>

#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/ErrorGuard.h"

namespace plusitem::ui {

namespace {

bool onlyCtrl(const QKeyEvent* event, Qt::KeyboardModifiers extra = {}) {
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                            Qt::AltModifier | Qt::MetaModifier);
    // Ctrl must match exactly, alone or with the extra modifiers; keypad flags are ignored.
    return mods == (Qt::ControlModifier | extra);
}

// Ctrl+Y and Ctrl+Shift+Z redo in every text field here, whatever the platform's binding.
bool isRedoKey(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Y && onlyCtrl(event)) ||
           (event->key() == Qt::Key_Z && onlyCtrl(event, Qt::ShiftModifier));
}

// A modifier pressed on its way to a combination.
bool isModifierKey(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}

// Keys that move the cursor, select or copy, and so never change the text.
bool leavesTextAlone(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            break;
    }
    if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35) {
        return true;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        return true;
    }
    // Ctrl with a letter that is none of the line edit's editing keys (Ctrl+F, Ctrl+Shift+C and
    // the like belong to the window) changes nothing: it must not start the record's edit.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        return !(event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste) ||
                 event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
                 event->matches(QKeySequence::DeleteEndOfLine) ||
                 event->matches(QKeySequence::DeleteCompleteLine) ||
                 event->matches(QKeySequence::DeleteStartOfWord) ||
                 event->matches(QKeySequence::DeleteEndOfWord) || isRedoKey(event));
    }
    return false;
}

// A key that types its text: printable characters without Ctrl or Alt.
bool typesText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        return false;
    }
    for (const QChar c : text) {
        // One control character anywhere rejects the whole text.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

LimitedLineEdit::LimitedLineEdit(QWidget* parent) : QLineEdit(parent) {
    setAcceptDrops(false);
}

bool LimitedLineEdit::isTextFieldKey(const QKeyEvent* event) {
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Undo) ||
           event->matches(QKeySequence::Redo) || isRedoKey(event) ||
           (event->key() == Qt::Key_Z && onlyCtrl(event)) ||
           (event->key() == Qt::Key_C && onlyCtrl(event));
}

bool LimitedLineEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ignoring the override lets the owner's shortcut take the key; returning true keeps the
        // line edit from claiming it.
        if (leavesToOwner(key)) {
            key->ignore();
            return true;
        }
        if (isTextFieldKey(key)) {
            key->accept();  // ours, even where the platform binds redo otherwise
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab go to keyPressEvent before the base event handling would use them to
        // move the focus.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

bool LimitedLineEdit::insertChecked(const QString& text) {
    const auto taken = [&] {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
        return filter_.accepted(this->text(), start, length, text);
    };
    // The first filter pass runs before allowChange, so input that would be rejected entirely
    // never starts an edit.
    if (taken().isEmpty() || !allowChange()) {
        return false;
    }
    // Starting an edit may have brought the field's text in again.
    const QString part = taken();
    if (part.isEmpty()) {
        return false;
    }
    insert(part);
    return true;
}

std::string LimitedLineEdit::textBytes() const {
    QString t = text();
    t.replace(QChar(0xFFFD), QLatin1Char('?'));
    // The whole text is converted first; otherwise each character converts alone, and one without
    // a form becomes '?'.
    if (const auto bytes = Cp950Text::fromUnicode(t)) {
        return *bytes;
    }
    std::string out;
    for (const QChar c : t) {
        out += Cp950Text::fromUnicode(QString(c)).value_or("?");
    }
    return out;
}

void LimitedLineEdit::editKey(QKeyEvent* event) {
    if (!isModifierKey(event)) {
        // Any key but a bare modifier counts as work in the box, a cursor move included.
        workedIn_ = true;
    }
    if (isRedoKey(event)) {
        // Redo is refused silently when no change is allowed.
        if (allowChange()) {
            redo();
        }
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        // Paste goes through the filter, not through the line edit's own paste.
        pasteFrom(QClipboard::Clipboard);
        return;
    }
    if (typesText(event)) {
        if (!insertChecked(event->text())) {
            // A typed character that the filter rejects or allowChange refuses beeps.
            QApplication::beep();
        }
        return;
    }
    // Other keys that can change the text, such as Backspace, Delete, Cut or Undo, ask allowChange
    // first, and refused keys are dropped silently.
    if (!leavesTextAlone(event) && !allowChange()) {
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LimitedLineEdit::keyPressEvent(QKeyEvent* event) {
    guarded([&] { editKey(event); });
    event->accept();
}

void LimitedLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    const bool composing = !event->preeditString().isEmpty();
    // An empty event (the input method's reset as the focus comes) is no work of the user's.
    if (composing || !event->commitString().isEmpty()) {
        // Work is only a pre-edit or a commit.
        workedIn_ = true;
    }
    if (composing && !composing_) {
        // The pre-edit replaces the selection at once; a cancelled composition puts it back.
        composing_ = true;
        beforeComposition_ = text();
        modifiedBeforeComposition_ = isModified();
    }
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        // When composing ends without a commit, the text and modified flag from before the
        // composition are put back.
        if (!composing && composing_) {
            composing_ = false;
            if (text() != beforeComposition_) {
                setText(beforeComposition_);
                setModified(modifiedBeforeComposition_);
            }
        }
        return;
    }
    composing_ = composing;
    guarded([&] {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
        // Filtered twice, as in insertChecked: allowChange runs only for a non-empty result, and
        // the second pass measures the text as it stands afterwards.
        QString taken = filter_.accepted(text(), start, length, event->commitString());
        if (!taken.isEmpty() && allowChange()) {
            taken = filter_.accepted(text(), start, length, event->commitString());
        } else {
            // A rejected or refused commit inserts nothing, but the pre-edit is still passed on.
            taken.clear();
        }
        // The filtered commit travels in a new event with the original pre-edit, attributes and
        // replacement range.
        QInputMethodEvent filtered(event->preeditString(), event->attributes());
        filtered.setCommitString(taken, event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
    });
    event->accept();
}

void LimitedLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The standard menu is owned here and deleted after exec returns.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        std::function<void()> act;
        if (name == QLatin1String("edit-paste")) {
            act = [this] { pasteFrom(QClipboard::Clipboard); };
        } else if (name == QLatin1String("edit-undo")) {
            act = [this] { undo(); };
        } else if (name == QLatin1String("edit-redo")) {
            act = [this] { redo(); };
        } else if (name == QLatin1String("edit-cut")) {
            act = [this] { cut(); };
        } else if (name == QLatin1String("edit-delete")) {
            act = [this] { del(); };
        } else {
            // Only paste, undo, redo, cut and delete are rewired; copy, select all and the rest
            // keep their standard behaviour.
            continue;
        }
        const bool paste = name == QLatin1String("edit-paste");
        // Dropping the action's existing connections keeps the standard slot from running beside
        // the checked one.
        action->disconnect();
        connect(action, &QAction::triggered, this, [this, act, paste] {
            guarded([&] {
                // Paste skips allowChange here because pasteFrom checks through insertChecked.
                if (paste || allowChange()) {
                    act();
                }
            });
        });
    }
    menu->exec(event->globalPos());
}

void LimitedLineEdit::mousePressEvent(QMouseEvent* event) {
    // A click counts as work even when it changes nothing.
    workedIn_ = true;
    QLineEdit::mousePressEvent(event);
}

void LimitedLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    // A middle click pastes the selection clipboard, where the platform has one, through the
    // filter; deselect makes it insert at the cursor rather than replace the selected text.
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        guarded([&] {
            deselect();
            pasteFrom(QClipboard::Selection);
        });
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LimitedLineEdit::pasteFrom(QClipboard::Mode mode) {
    if (isReadOnly()) {
        // A read-only box ignores the paste without a beep.
        return;
    }
    if (!insertChecked(QApplication::clipboard()->text(mode))) {
        QApplication::beep();
    }
}

}  // namespace plusitem::ui
