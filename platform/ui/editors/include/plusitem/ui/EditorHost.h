#pragma once

#include <QChar>

class QKeyEvent;

namespace plusitem::ui {

class DropDownEdit;

// The data grid as the editors it places over its cells see it: where they hand the characters
// and keys that belong to the grid. The grid implements it; the editors know no more of it.
class EditorHost {
  public:
    // The grid's key-press handling of a character; the handler may change the key (a null
    // character drops it).
    virtual void keyPress(QChar& key) = 0;
    // The keys the grid's own cell editor gives to the grid: those that move between cells and
    // records.
    virtual void handleKey(QKeyEvent* event) = 0;
    // Whether the current cell may change: the record's edit is started first. May raise.
    virtual bool canEditModify() = 0;
    // An editor control hands a key to the grid, which writes its text, takes the focus back and
    // handles the key as its own. Raises what writing raises.
    virtual void handOver(DropDownEdit* editor, QKeyEvent* event) = 0;
    // Writes an editor control's text and returns the focus to the grid.
    virtual void returnFocus(DropDownEdit* editor) = 0;
    // One of the list's own keys (find, copy, take back), which reach the grid from anywhere in
    // its window: an editor holding nothing of the user's leaves them to it.
    virtual bool isListKey(const QKeyEvent* event) const = 0;

  protected:
    ~EditorHost() = default;
};

}  // namespace plusitem::ui
