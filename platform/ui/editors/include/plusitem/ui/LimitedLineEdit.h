#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <string>

#include "plusitem/ui/InsertionFilter.h"

namespace plusitem::ui {

// A single-line edit box whose every insertion passes an InsertionFilter, whether typed,
// committed by an input method, pasted by key, by its menu or by the middle button (drops are
// refused), and whose every change first asks allowChange(), so that a data-aware box can put its
// record into edit before the text changes, or refuse the change. An input method's pre-edit is
// shown as it is composed; a composition cancelled without a commit leaves the text as it was.
// Threads: a widget, it and its members are the GUI thread's.
class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit LimitedLineEdit(QWidget* parent = nullptr);

    InsertionFilter& filter() { return filter_; }
    const InsertionFilter& filter() const { return filter_; }

    // Inserts text at the cursor, replacing the selection, as far as the filter takes it; false
    // when nothing was taken.
    bool insertChecked(const QString& text);
    // The text as code page 950 bytes, for the field (a character without a code page 950 form,
    // which only a damaged stored value can bring, becomes "?").
    std::string textBytes() const;

    // The user has worked in the box since it was last loaded for a value: typed, moved the
    // cursor, selected, clicked in it or composed with an input method.
    bool workedIn() const { return workedIn_; }
    void setWorkedIn(bool workedIn) { workedIn_ = workedIn; }
    // Copy, undo and redo, the keys with a meaning of their own in a text field.
    static bool isTextFieldKey(const QKeyEvent* event);

  protected:
    // Called before every change of the text by the user; false refuses it. May raise.
    virtual bool allowChange() { return true; }

    // Typing, Backspace, Delete, cut, paste, undo: the common handling of an edit key. Callers
    // run it under the error guard.
    void editKey(QKeyEvent* event);
    // A key the box leaves to the window's shortcuts although a line edit would take it (an
    // editor holding nothing of the user's leaves its owner's keys alone).
    virtual bool leavesToOwner(const QKeyEvent*) const { return false; }

    // Tab and Shift+Tab belong to the grid the editor serves, not to the focus chain: they reach
    // keyPressEvent like any other key.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void pasteFrom(QClipboard::Mode mode);

    InsertionFilter filter_;
    // An input method's composition in progress, and the text before it began.
    bool composing_ = false;
    QString beforeComposition_;
    bool modifiedBeforeComposition_ = false;
    bool workedIn_ = false;
};

}  // namespace plusitem::ui
