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

  protected:
    // Called before every change of the text by the user; false refuses it. May raise.
    virtual bool allowChange() { return true; }

    // Typing, Backspace, Delete, cut, paste, undo: the common handling of an edit key. Callers
    // run it under the error guard.
    void editKey(QKeyEvent* event);

    // Tab and Shift+Tab belong to the grid the editor serves, not to the focus chain: they reach
    // keyPressEvent like any other key.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void pasteFrom(QClipboard::Mode mode);

    InsertionFilter filter_;
    // An input method's composition in progress, and the text before it began.
    bool composing_ = false;
    QString beforeComposition_;
    bool modifiedBeforeComposition_ = false;
};

}  // namespace plusitem::ui
